/*
 * Checks that the Portuguese qtbase file changes the texts Qt itself supplies, that a copy beside
 * the program wins over the one in Qt's folder, and that Qt stays English without it. The fixture
 * holds the translator a test installed and takes it back afterwards. Two helpers turn live
 * widgets into string lists: one answers the real confirmation box from a timer, the other reads
 * and deletes a context menu. The tests install first and build their widgets after, because Qt
 * looks these texts up while it builds them.
 */
#include "widgets/QtModalInteraction.h"
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The translations are the whole process's: each test takes back what it installed.
class QtTranslations : public ::testing::Test {
protected:
    // GoogleTest runs this after a failed ASSERT too, so an aborted test cannot leave its
    // translator to the next one. When nothing was installed the pointer is null and there is
    // nothing to undo.
    void TearDown() override
    {
        if (translator_) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
    }
    QTranslator* install(const QStringList& folders)
    {
        // Kept before it is returned, so TearDown() can remove it even if the caller's assertion
        // ends the test. One install per test: a second would overwrite the pointer to the first.
        translator_ = installQtTranslations(*QCoreApplication::instance(), folders);
        return translator_;
    }

    QTranslator* translator_ = nullptr;
};

// The buttons of the program's own confirmation box, read while it is open.
QStringList confirmationButtons()
{
    QtModalInteraction ui;
    QStringList texts;
    // confirm() blocks until the box is answered, so the reading is queued beforehand: the zero
    // timer fires inside the box's event loop, when the box is the active modal widget. The click
    // on Cancel ends that loop and makes confirm() return false.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        texts << box->button(QMessageBox::Ok)->text() << box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(ui.confirm(QStringLiteral("Bloquear o SAT"), QStringLiteral("Confirma?"), ModalInteraction::Icon::Question));
    return texts;
}

// An edit menu's entries without their shortcuts, separators left out.
QStringList menuEntries(QMenu* menu)
{
    // Qt may put the shortcut after a tab in the entry's text, and section 0 is the part before
    // it: "&Copiar\tCtrl+C" gives "&Copiar".
    QStringList entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << action->text().section(QLatin1Char('\t'), 0, 0);
    // The caller of createStandardContextMenu() owns the menu, so it is deleted here once its
    // texts are copied.
    delete menu;
    return entries;
}

const QStringList kLineEditMenu = {QStringLiteral("&Desfazer"), QStringLiteral("&Refazer"), QStringLiteral("Recor&tar"),
                                   QStringLiteral("&Copiar"),   QStringLiteral("C&olar"),   QStringLiteral("Excluir"),
                                   QStringLiteral("Selecionar tudo")};

TEST_F(QtTranslations, QtsOwnTextsArePortugueseWhateverTheSystemLanguage)
{
    const QLocale before;
    ASSERT_NE(install(qtTranslationFolders(QDir::tempPath())), nullptr)
        << "no qtbase_pt_BR.qm in " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();

    EXPECT_EQ(confirmationButtons(), (QStringList{QStringLiteral("OK"), QStringLiteral("Cancelar")}));
    QLineEdit line;
    EXPECT_EQ(menuEntries(line.createStandardContextMenu()), kLineEditMenu);
    QTextEdit text;
    text.setPlainText(QStringLiteral("texto"));
    const QStringList textMenu = menuEntries(text.createStandardContextMenu());
    EXPECT_TRUE(textMenu.contains(QStringLiteral("&Copiar"))) << textMenu.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textMenu.contains(QStringLiteral("Selecionar tudo"))) << textMenu.join(QLatin1Char('|')).toStdString();
    // The log page's save dialog is Qt's own.
    QFileDialog save;
    // A native dialog takes its button texts from the platform, so the translation can be seen
    // only in Qt's own.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(save.labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));

    // Numbers and dates keep their formats: the locale is not touched.
    EXPECT_EQ(QLocale().name(), before.name());
    // What the program names itself stays as it named it.
    QMessageBox box;
    box.addButton(QStringLiteral("Bloquear"), QMessageBox::AcceptRole);
    EXPECT_EQ(box.buttons().first()->text(), QStringLiteral("Bloquear"));
}

TEST_F(QtTranslations, APortableFoldersOwnTranslationComesFirst)
{
    QTemporaryDir exeDir;
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QStringLiteral("translations")));
    const QString own = exeDir.filePath(QStringLiteral("translations/qtbase_pt_BR.qm"));
    // The copy has the same content as Qt's file, so the button texts cannot tell which of the two
    // was loaded; the comparison of file paths below does.
    ASSERT_TRUE(QFile::copy(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_pt_BR.qm")),
                            own));

    const QStringList folders = qtTranslationFolders(exeDir.path());
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.last(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    ASSERT_NE(install(folders), nullptr);
    // Canonical paths, because a temporary folder reached through a symbolic link would give the
    // same file two spellings.
    EXPECT_EQ(QFileInfo(translator_->filePath()).canonicalFilePath(), QFileInfo(own).canonicalFilePath());
    EXPECT_EQ(confirmationButtons().last(), QStringLiteral("Cancelar"));
}

TEST_F(QtTranslations, WithoutTheFileQtStaysEnglishAndNothingIsAsked)
{
    QTemporaryDir empty;
    // One folder exists without the file, the other does not exist at all; both must simply give
    // null.
    EXPECT_EQ(install({empty.path(), empty.filePath(QStringLiteral("nada"))}), nullptr);
    // "OK" reads the same in both languages, so it is "Cancel" that shows the box is untranslated.
    EXPECT_EQ(confirmationButtons(), (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QLineEdit line;
    EXPECT_EQ(menuEntries(line.createStandardContextMenu()).first(), QStringLiteral("&Undo"));
}

} // namespace
