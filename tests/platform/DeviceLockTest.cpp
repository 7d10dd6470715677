#include "DeviceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

class DeviceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        a = QDir(libs.path()).filePath(QStringLiteral("SAT_x64.DLL"));
        b = QDir(libs.path()).filePath(QStringLiteral("SAT.DLL"));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    QByteArray saved;
    QTemporaryDir runtime;
    QTemporaryDir libs;
    QString a;
    QString b;
};

TEST_F(DeviceLockTest, OneHolderPerLibraryPathWhateverNameReachesIt)
{
    QFile(a).open(QIODevice::WriteOnly);
    const QString link = QDir(libs.path()).filePath(QStringLiteral("link.so"));
    ASSERT_TRUE(QFile::link(a, link));

    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0)), DeviceLock::Result::Busy);
    EXPECT_EQ(DeviceLock(link).take(milliseconds(0)), DeviceLock::Result::Busy);
    EXPECT_EQ(DeviceLock(QDir(libs.path()).filePath(QStringLiteral("./SAT_x64.DLL"))).take(milliseconds(0)),
              DeviceLock::Result::Busy);
    // Another device's library is another lock.
    EXPECT_EQ(DeviceLock(b).take(milliseconds(0)), DeviceLock::Result::Taken);

    first.release();
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0)), DeviceLock::Result::Taken);
}

TEST_F(DeviceLockTest, BusyOnlyAfterTheWait)
{
    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceLock(a).take(milliseconds(250)), DeviceLock::Result::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
}

TEST_F(DeviceLockTest, TheLockFilesLieInAFolderOfTheUserAlone)
{
    DeviceLock lock(a);
    ASSERT_EQ(lock.take(milliseconds(0)), DeviceLock::Result::Taken);
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("brevant"));
    EXPECT_EQ(QFileInfo(lock.filePath()).absolutePath(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(lock.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file name tells nothing of the library's path.
    EXPECT_FALSE(lock.filePath().contains(QStringLiteral("SAT_x64")));
}

TEST_F(DeviceLockTest, AFolderOthersCanWriteIsNotUsed)
{
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("brevant"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QString error;
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0), &error), DeviceLock::Result::Failed);
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

TEST_F(DeviceLockTest, WithoutARuntimeVariableTheUsersSystemFolderOrOneInTmpServes)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString system = QStringLiteral("/run/user/%1").arg(::geteuid());
    EXPECT_EQ(DeviceLock::folder(), QFileInfo(system).isDir() ? system + QStringLiteral("/brevant")
                                                               : QStringLiteral("/tmp/brevant-%1").arg(::geteuid()));
}

} // namespace
