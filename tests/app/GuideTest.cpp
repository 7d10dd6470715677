#include "tests/harness/TestProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The program's folder laid out as installed or as built, in a temporary root: the executable
// (a link to this build's program, so its version is read as usual) and the guides the case
// places.
struct GuideCase {
    const char* name;
    const char* program;       // relative to the root
    QList<const char*> guides; // files made, relative to the root
    const char* opened;        // the guide F1 opens; nullptr: none is found
    bool installed = true;     // an installed program, which knows where the package puts the guide
};

void PrintTo(const GuideCase& c, std::ostream* os)
{
    *os << c.name;
}

class GuideKey : public ::testing::TestWithParam<GuideCase> {};

void write(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

void pressF1(MainWindow& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
}

QStringList urlsShown(const ScriptedInteraction& ui)
{
    QStringList urls;
    for (const ScriptedInteraction::Shown& s : ui.shown)
        if (s.kind == QLatin1String("url"))
            urls << s.text;
    return urls;
}

TEST_P(GuideKey, F1OpensTheGuideFoundFromTheProgramsFolderOrSaysWhereItLooked)
{
    const GuideCase& c = GetParam();
    QTemporaryDir root;
    const QString program = root.filePath(QLatin1String(c.program));
    QDir().mkpath(QFileInfo(program).absolutePath());
    ASSERT_TRUE(QFile::link(programExecutablePath(), program));
    for (const char* guide : c.guides)
        write(root.filePath(QLatin1String(guide)));

    TestProgram p;
    p.addEmulator();
    p.programFile = program;
    const QString installedGuide = root.filePath(QStringLiteral("usr/share/doc/brevant/guia/index.html"));
    if (c.installed)
        p.installedGuide = installedGuide;
    const QString folder = QFileInfo(program).absolutePath();
    const QString beside = folder + QStringLiteral("/guia/index.html");
    if (!c.opened) {
        p.ui.expectMessage(QStringLiteral("O guia do programa não foi encontrado.\nProcurado em: ")
                           + (c.installed ? installedGuide + QStringLiteral(", ") : QString()) + beside);
    }
    MainWindow& w = p.start();
    pressF1(w);

    if (c.opened)
        EXPECT_EQ(urlsShown(p.ui), QStringList{root.filePath(QLatin1String(c.opened))});
    else
        EXPECT_TRUE(urlsShown(p.ui).isEmpty());
    EXPECT_TRUE(p.ui.queueEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, GuideKey,
    ::testing::Values(GuideCase{"Installed",
                                "usr/lib/brevant/brevant",
                                {"usr/share/doc/brevant/guia/index.html"},
                                "usr/share/doc/brevant/guia/index.html"},
                      GuideCase{"BuildFolder",
                                "build/64/brevant",
                                {"build/64/guia/index.html"},
                                "build/64/guia/index.html",
                                false},
                      // A build or portable copy two levels below a folder others can write
                      // (/tmp/x/y/brevant): a page put at ../../share/doc/brevant/guia is not
                      // the guide.
                      GuideCase{"PortableCopyIgnoresAPageAboveIt",
                                "x/y/brevant",
                                {"share/doc/brevant/guia/index.html", "x/y/guia/index.html"},
                                "x/y/guia/index.html",
                                false},
                      GuideCase{"PortableCopyWithoutItsOwnGuideFindsNone",
                                "x/y/brevant",
                                {"share/doc/brevant/guia/index.html"},
                                nullptr,
                                false},
                      GuideCase{"InstalledBeforeBuildFolder",
                                "usr/lib/brevant/brevant",
                                {"usr/lib/brevant/guia/index.html", "usr/share/doc/brevant/guia/index.html"},
                                "usr/share/doc/brevant/guia/index.html"},
                      // A folder named like the guide is no guide.
                      GuideCase{"NotFound", "usr/lib/brevant/brevant", {"usr/lib/brevant/guia/index.html/x"}, nullptr}),
    [](const ::testing::TestParamInfo<GuideCase>& paramInfo) { return std::string(paramInfo.param.name); });

// F1 is a key like any other: refused while the device answers (the guide would open over a
// window that refuses everything else), and works again once the answer is in.
TEST(GuideKeyBusy, F1IsRefusedDuringADeviceCallAndWorksAfterIt)
{
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("build/brevant"));
    QDir().mkpath(QFileInfo(program).absolutePath());
    ASSERT_TRUE(QFile::link(programExecutablePath(), program));
    write(root.filePath(QStringLiteral("build/guia/index.html")));

    TestProgram p;
    p.addEmulator();
    p.addFile(BuildFlavor::current().libraryFiles.first() + QStringLiteral(".estado"), "atrasoDemaisMs=1500\n");
    p.programFile = program;
    MainWindow& w = p.start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    bool returned = false;
    bool pressedDuringCall = false;
    QTimer::singleShot(400, &w, [&] {
        pressedDuringCall = !returned;
        QTest::keyClick(&w, Qt::Key_F1);
    });
    w.homeButton->click();
    returned = true;
    QApplication::processEvents();

    ASSERT_TRUE(pressedDuringCall);
    EXPECT_TRUE(urlsShown(p.ui).isEmpty());
    pressF1(w);
    EXPECT_EQ(urlsShown(p.ui), QStringList{root.filePath(QStringLiteral("build/guia/index.html"))});
}

// The guide in the sources and the picture script's list agree: every picture the script makes
// is shown once, and the guide shows no picture the script does not make.
TEST(GuideDocument, ShowsEveryPictureTheScriptMakesAndNoOther)
{
    QFile script(QStringLiteral(BREVANT_SOURCE_DIR "/scripts/guia.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    const QRegularExpression list(QStringLiteral("\\npictures=\\(\\n(.*?)\\n\\)"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch listed = list.match(text);
    ASSERT_TRUE(listed.hasMatch());
    QStringList made;
    for (const QString& line : listed.captured(1).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch item =
            QRegularExpression(QStringLiteral("^  ([a-z-]+):([A-Za-z0-9]+)$")).match(line);
        EXPECT_TRUE(item.hasMatch()) << line.toStdString();
        if (item.hasMatch())
            made << item.captured(1) + QStringLiteral(".png");
    }
    ASSERT_GE(made.size(), 9);

    QFile guide(QStringLiteral(BREVANT_SOURCE_DIR "/docs/guia/index.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    QStringList shown;
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    for (auto it = img.globalMatch(QString::fromUtf8(guide.readAll())); it.hasNext();)
        shown << it.next().captured(1);

    QStringList sortedMade = made, sortedShown = shown;
    sortedMade.sort();
    sortedShown.sort();
    EXPECT_EQ(sortedShown, sortedMade);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << "a picture shown twice";
}

} // namespace
