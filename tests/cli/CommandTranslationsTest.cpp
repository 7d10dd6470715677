// Qt's own texts for a command: the translation is looked for only when Qt has one to show. Run
// under a bare QCoreApplication, as a command runs (a GUI application translates at install).
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

int argc = 1;
char name[] = "cli_core_tests";
char* argv[] = {name, nullptr};

// The application object a command makes, for this test alone.
class CommandTranslations : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        app_.reset();
    }
    std::unique_ptr<QCoreApplication> app_;
    QTranslator* translator_ = nullptr;
};

TEST_F(CommandTranslations, TheFileIsLookedForOnlyWhenQtFirstTranslates)
{
    QTemporaryDir folder;
    int searches = 0;
    translator_ = installQtTranslationsOnDemand(*QCoreApplication::instance(), [&] {
        ++searches;
        return QStringList{folder.path()};
    });
    ASSERT_NE(translator_, nullptr);
    EXPECT_EQ(searches, 0);
    // The file arrives after the install and is found all the same: nothing was read before.
    ASSERT_TRUE(QFile::copy(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_pt_BR.qm")),
                            folder.filePath(QStringLiteral("qtbase_pt_BR.qm"))));
    EXPECT_EQ(QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'."),
              QStringLiteral("Opção desconhecida '%1'."));
    EXPECT_EQ(QCoreApplication::translate("QCommandLineParser", "Missing value after '%1'."),
              QStringLiteral("Faltando valor após '%1'."));
    EXPECT_EQ(searches, 1);
}

TEST_F(CommandTranslations, WithoutTheFileQtStaysEnglish)
{
    QTemporaryDir empty;
    int searches = 0;
    translator_ = installQtTranslationsOnDemand(*QCoreApplication::instance(), [&] {
        ++searches;
        return QStringList{empty.path(), empty.filePath(QStringLiteral("nada"))};
    });
    EXPECT_EQ(QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'."),
              QStringLiteral("Unknown option '%1'."));
    EXPECT_EQ(QCoreApplication::translate("QCommandLineParser", "Missing value after '%1'."),
              QStringLiteral("Missing value after '%1'."));
    EXPECT_EQ(searches, 1); // looked for once, not at every text
}

} // namespace
