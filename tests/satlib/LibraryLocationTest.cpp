/*
 * Runs locateLibrary over a table of small folder trees and checks both the path it picks and the
 * folders it reports as searched. Each case builds its tree in a fresh temporary folder, makes
 * that folder the working folder for the call, and then compares. Paths in the table are relative
 * to that root, and the test joins them to it when it builds the tree and checks the result.
 */
#include "satlib/LibraryLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct LocationCase {
    const char* name;
    QStringList present;  // files made, relative to the root ("d/" ends a folder)
    QString explicitPath; // relative to the root, as typed
    QString expected;     // relative to the root; empty: none found
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class LibraryLocationTable : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LibraryLocationTable, FindsTheFileToLoad)
{
    const LocationCase& c = GetParam();
    QTemporaryDir root;
    const QDir r(root.path());
    for (const QString& p : c.present) {
        if (p.endsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(r.mkpath(p)) << p.toStdString();
        } else {
            // Opening a file for writing does not create its folder, so the parent is made first.
            EXPECT_TRUE(r.mkpath(QFileInfo(r.filePath(p)).path())) << p.toStdString();
            EXPECT_TRUE(writeBytes(r.filePath(p), "lib")) << p.toStdString();
        }
    }
    const QStringList dirs{r.filePath(QStringLiteral("exe")), r.filePath(QStringLiteral("dados"))};
    const QStringList names{QStringLiteral("SAT_x64.DLL"), QStringLiteral("SAT.DLL")};
    // A relative --biblioteca is taken from the working folder, never from the loader's search.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path());
    const LibraryLocation found = locateLibrary(c.explicitPath, dirs, names);
    // Put back before the checks, so that no later test runs in a folder that is deleted with
    // root.
    QDir::setCurrent(previous);
    EXPECT_EQ(found.path, c.expected.isEmpty() ? QString() : r.filePath(c.expected));
    // The reported list ends at the folder that held the library: a hit under exe gives one entry,
    // a hit under dados or no hit gives both, and an explicit path gives none.
    if (c.explicitPath.isEmpty())
        EXPECT_EQ(found.searched, c.expected.startsWith(QLatin1String("exe/")) ? dirs.mid(0, 1) : dirs);
    else
        EXPECT_TRUE(found.searched.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Start, LibraryLocationTable,
    ::testing::Values(
        LocationCase{"first_name_first", {"exe/SAT_x64.DLL", "exe/SAT.DLL"}, {}, "exe/SAT_x64.DLL"},
        LocationCase{"second_name", {"exe/SAT.DLL"}, {}, "exe/SAT.DLL"},
        LocationCase{"exe_folder_before_data_folder", {"exe/SAT.DLL", "dados/SAT_x64.DLL"}, {}, "exe/SAT.DLL"},
        LocationCase{"data_folder", {"exe/", "dados/SAT_x64.DLL"}, {}, "dados/SAT_x64.DLL"},
        LocationCase{"folder_is_no_library", {"exe/SAT_x64.DLL/", "dados/SAT.DLL"}, {}, "dados/SAT.DLL"},
        LocationCase{"none", {"exe/", "dados/outra.so"}, {}, ""},
        LocationCase{"explicit_wins", {"exe/SAT_x64.DLL", "opt/libsat.so"}, "opt/libsat.so", "opt/libsat.so"},
        LocationCase{"explicit_missing_is_still_named", {"exe/SAT_x64.DLL"}, "opt/libsat.so", "opt/libsat.so"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
