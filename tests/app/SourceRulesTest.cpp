#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>

namespace {

// The libraries an ELF file names as needed (its DT_NEEDED entries), read from its dynamic
// section and the string table that section links to; either word size.
template <typename Ehdr, typename Shdr, typename Dyn>
QStringList neededOf(const QByteArray& file)
{
    QStringList needed;
    Ehdr header;
    if (file.size() < qsizetype(sizeof header))
        return needed;
    std::memcpy(&header, file.constData(), sizeof header);
    auto section = [&](qsizetype index, Shdr* out) {
        const qsizetype at = qsizetype(header.e_shoff) + index * qsizetype(header.e_shentsize);
        if (index >= header.e_shnum || at < 0 || at + qsizetype(sizeof *out) > file.size())
            return false;
        std::memcpy(out, file.constData() + at, sizeof *out);
        return true;
    };
    for (qsizetype i = 0; i < header.e_shnum; ++i) {
        Shdr dynamic, strings;
        if (!section(i, &dynamic) || dynamic.sh_type != SHT_DYNAMIC || !section(dynamic.sh_link, &strings))
            continue;
        for (qsizetype at = qsizetype(dynamic.sh_offset); at + qsizetype(sizeof(Dyn)) <= qsizetype(dynamic.sh_offset + dynamic.sh_size)
                                                          && at + qsizetype(sizeof(Dyn)) <= file.size();
             at += qsizetype(sizeof(Dyn))) {
            Dyn entry;
            std::memcpy(&entry, file.constData() + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            const qsizetype name = qsizetype(strings.sh_offset + entry.d_un.d_val);
            if (entry.d_tag == DT_NEEDED && name < file.size())
                needed << QString::fromLatin1(file.constData() + name);
        }
    }
    return needed;
}

QStringList neededLibraries(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = f.readAll();
    if (file.size() < EI_NIDENT || !file.startsWith(ELFMAG))
        return {};
    return file.at(EI_CLASS) == ELFCLASS64 ? neededOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(file)
                                           : neededOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(file);
}

// Modal boxes, dialogs and file choosers go through the modal interaction only, so tests can
// script every one of them.
TEST(SourceRules, OnlyThePlatformLayerOpensModalWindows)
{
    const QDir root(QStringLiteral(BREVANT_SOURCE_DIR));
    const QRegularExpression forbidden(QStringLiteral(R"(QMessageBox|QFileDialog|\.exec\(\)|->exec\(\))"));
    QStringList offenders;
    int scanned = 0;
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("cli"), QStringLiteral("pages"),
                                  QStringLiteral("widgets"), QStringLiteral("store"), QStringLiteral("device"),
                                  QStringLiteral("satlib"), QStringLiteral("platform")}) {
        if (!root.exists(folder))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("widgets/QtModalInteraction.cpp")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << path.toStdString();
                continue;
            }
            ++scanned;
            if (forbidden.match(QString::fromUtf8(file.readAll())).hasMatch())
                offenders << root.relativeFilePath(path);
        }
    }
    EXPECT_GT(scanned, 20);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}

// Each top-level folder is one floor and includes only headers of the floors below it, so the
// folders read as the targets link: app on top; cli and pages (never each other); widgets;
// store; device; satlib; platform.
TEST(SourceRules, FoldersIncludeOnlyFloorsBelowThem)
{
    const QDir root(QStringLiteral(BREVANT_SOURCE_DIR));
    const QList<QPair<QString, int>> floors = {
        {QStringLiteral("app"), 7},    {QStringLiteral("cli"), 6},     {QStringLiteral("pages"), 6},
        {QStringLiteral("widgets"), 5}, {QStringLiteral("store"), 4},  {QStringLiteral("device"), 3},
        {QStringLiteral("satlib"), 2},  {QStringLiteral("platform"), 1},
    };
    QHash<QString, int> floorOf;
    QHash<QString, QStringList> sources;
    for (const auto& [folder, floor] : floors) {
        floorOf.insert(folder, floor);
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            sources[folder] << it.next();
    }
    ASSERT_GT(sources.value(QStringLiteral("store")).size(), 5);
    // Every header of the project is included by its path from the project's folder, so the
    // folder of each name shows where it is included.
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    int includes = 0;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        for (const QString& path : it.value()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << path.toStdString();
                continue;
            }
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString header = matches.next().captured(1);
                const QString where = root.relativeFilePath(path) + QStringLiteral(" -> ") + header;
                if (header.endsWith(QLatin1String(".moc")))
                    continue;
                ++includes;
                const QString target = header.section(QLatin1Char('/'), 0, 0);
                if (!header.contains(QLatin1Char('/')) || !root.exists(header)) {
                    offenders << where + QStringLiteral(" (not a path from the project's folder)");
                    continue;
                }
                if (!floorOf.contains(target) || target == it.key())
                    continue;
                if (floorOf.value(target) >= floorOf.value(it.key()))
                    offenders << where;
            }
        }
    }
    EXPECT_GT(includes, 200);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// The command line and every floor below the widgets are Qt Core only: no header of Qt's
// widget or drawing modules is reachable from them (their own headers included), so the
// command line runs without a display and its targets link no Qt Widgets.
TEST(SourceRules, CommandLineAndDeviceReachNoWidgetHeader)
{
    const QDir root(QStringLiteral(BREVANT_SOURCE_DIR));
    // Qt's module headers by name ("QWidget", "QPalette"), from the installed module folders.
    QSet<QString> guiHeaders;
    for (const char* folder : {BREVANT_QT_WIDGETS_INCLUDE, BREVANT_QT_GUI_INCLUDE}) {
        const QDir dir(QString::fromUtf8(folder));
        EXPECT_TRUE(dir.exists()) << folder;
        for (const QString& name : dir.entryList(QDir::Files))
            if (!name.endsWith(QLatin1String(".h")) && !name.contains(QLatin1Char('.')))
                guiHeaders.insert(name);
    }
    ASSERT_TRUE(guiHeaders.contains(QStringLiteral("QWidget")));
    ASSERT_TRUE(guiHeaders.contains(QStringLiteral("QColor")));
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*<(?:Qt\w+/)?(\w+)(?:\.h)?>)re"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    int scanned = 0;
    for (const QString& folder : {QStringLiteral("cli"), QStringLiteral("store"), QStringLiteral("device"),
                                  QStringLiteral("satlib"), QStringLiteral("platform")}) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << path.toStdString();
                continue;
            }
            ++scanned;
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString header = matches.next().captured(1);
                if (guiHeaders.contains(header) || header.startsWith(QLatin1String("QtWidgets"))
                    || header.startsWith(QLatin1String("QtGui")))
                    offenders << root.relativeFilePath(path) + QStringLiteral(" -> <") + header + QLatin1Char('>');
            }
        }
    }
    EXPECT_GT(scanned, 30);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// The same floors as the linker sees them: the command line's and the device's targets name no
// Qt module but Core, directly or through the project's targets they link.
TEST(SourceRules, CommandLineAndDeviceTargetsLinkQtCoreOnly)
{
    const QString links = QString::fromUtf8(BREVANT_CORE_TARGET_LINKS);
    ASSERT_FALSE(links.isEmpty());
    EXPECT_TRUE(links.contains(QLatin1String("Qt6::Core")));
    EXPECT_FALSE(links.contains(QLatin1String("Qt6::Widgets"))) << links.toStdString();
    EXPECT_FALSE(links.contains(QLatin1String("Qt6::Gui"))) << links.toStdString();
}

// The executable as the linker made it: it needs Qt Core and no library of Qt's drawing or
// widgets, so a command maps none of them; the window's library, loaded when the window opens,
// is the one that needs them.
TEST(SourceRules, TheProgramNeedsNoWindowLibraryAndTheWindowsLibraryDoes)
{
    const QStringList program = neededLibraries(QStringLiteral(BREVANT_PROGRAM_FILE));
    const QStringList window = neededLibraries(QStringLiteral(BREVANT_WINDOW_FILE));
    ASSERT_FALSE(program.isEmpty()) << BREVANT_PROGRAM_FILE;
    ASSERT_FALSE(window.isEmpty()) << BREVANT_WINDOW_FILE;
    auto names = [](const QStringList& needed, const char* library) {
        return needed.filter(QRegularExpression(QStringLiteral("^lib%1\\.so").arg(QLatin1String(library))));
    };
    EXPECT_EQ(names(program, "Qt6Core").size(), 1) << program.join(QLatin1Char(' ')).toStdString();
    for (const char* library : {"Qt6Gui", "Qt6Widgets", "Qt6OpenGL", "Qt6DBus", "GL", "EGL", "X11", "xcb", "fontconfig", "freetype"})
        EXPECT_TRUE(names(program, library).isEmpty()) << library << " in " << program.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(names(window, "Qt6Widgets").size(), 1) << window.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(names(window, "Qt6Gui").size(), 1) << window.join(QLatin1Char(' ')).toStdString();
    // libsodium is opened when a password is first kept or read, by neither file's loader.
    EXPECT_TRUE(names(program, "sodium").isEmpty()) << program.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names(window, "sodium").isEmpty()) << window.join(QLatin1Char(' ')).toStdString();
}

} // namespace

