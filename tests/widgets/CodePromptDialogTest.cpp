/*
 * Tests the prompt for the activation code inside a started program, on the dialog object that the
 * main window owns. A callback queued with answerDialog plays the user once the dialog opens, so
 * it has to be queued before ask() is called. ask() then returns the code if it was confirmed, or
 * no value if the prompt was closed. The same dialog is opened repeatedly, so the tests also check
 * that nothing of one opening is left in the next.
 */
#include "tests/harness/TestProgram.h"
#include "widgets/CodePromptDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The cast is unchecked. It is valid only in callbacks queued for "TFValida", where the dialog is
// known to be this prompt.
CodePromptDialog& prompt(QDialog& d)
{
    return static_cast<CodePromptDialog&>(d);
}

TEST(CodePrompt, LooksAsTheUserExpects)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    CodePromptDialog& v = *w.codePromptDialog;
    EXPECT_EQ(v.objectName(), QStringLiteral("TFValida"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("SAT - VORLA (Valida Cód. Ativação)"));
    EXPECT_EQ(v.size(), QSize(372, 90));
    // The hints are checked as single bits, so the dialog's other window flags are left open.
    EXPECT_TRUE(v.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(v.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(v.currentCodeEdit->maxLength(), 32);
    EXPECT_EQ(v.currentCodeEdit->echoMode(), QLineEdit::Password);
    auto* label = v.findChild<QLabel*>(QStringLiteral("lblEdtCodigo"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Digite o Código de Ativação atual:"));
    EXPECT_EQ(label->buddy(), v.currentCodeEdit);
    EXPECT_EQ(v.validateButton->text(), QStringLiteral("Validar"));
    // A default button is pressed by Enter in the field, which the table test below relies on.
    EXPECT_TRUE(v.validateButton->isDefault());
    // Nothing confirmed yet.
    EXPECT_FALSE(v.confirmedCode().has_value());
}

// An empty code can mean two things, so the outcome has its own member: confirmed with nothing
// typed, or not confirmed at all.
struct PromptCase {
    const char* name;
    const char* typed;   // typed key by key
    bool confirm;        // "Validar" (else the close box)
    bool confirmed;
    const char* code;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class CodePromptTable : public ::testing::TestWithParam<PromptCase> {};

TEST_P(CodePromptTable, LeavesTheCodeAndTheOutcome)
{
    const PromptCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // A code confirmed before is not this prompt's outcome.
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        QTest::keyClicks(prompt(d).currentCodeEdit, QStringLiteral("left over"));
        prompt(d).validateButton->click();
    });
    // Completes a whole first round, so that the dialog really holds a confirmed code when the
    // round under test begins.
    ASSERT_EQ(w.codePromptDialog->ask(program.ui), std::optional<QString>(QStringLiteral("left over")));
    // The placeholder differs from an empty text, so the later check fails if the callback did not
    // run.
    QString fieldOnShow = QStringLiteral("not looked at");
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        CodePromptDialog& v = prompt(d);
        fieldOnShow = v.currentCodeEdit->text();
        EXPECT_FALSE(v.confirmedCode().has_value());
        // Asks which widget has the focus within the dialog, which does not depend on the dialog
        // being the active window.
        EXPECT_EQ(v.focusWidget(), v.currentCodeEdit);
        QTest::keyClicks(v.currentCodeEdit, QString::fromLatin1(c.typed));
        // Escape never closes the prompt.
        QTest::keyClick(&v, Qt::Key_Escape);
        // A plain QDialog closes on Escape, so still being visible here shows that the prompt
        // treats the key differently.
        EXPECT_TRUE(v.isVisible());
        if (c.confirm)
            QTest::keyClick(v.currentCodeEdit, Qt::Key_Return); // Enter presses "Validar"
        else
            v.close();
    });
    // Text put in while the prompt is closed must be gone when it opens, which fieldOnShow
    // records.
    w.codePromptDialog->currentCodeEdit->setText(QStringLiteral("from before"));
    const std::optional<QString> code = w.codePromptDialog->ask(program.ui);
    EXPECT_EQ(fieldOnShow, QString());
    EXPECT_EQ(code.has_value(), c.confirmed);
    // Without a value the comparison falls back to an empty text, which is why the close-box case
    // lists "" as its code.
    EXPECT_EQ(code.value_or(QString()), QString::fromLatin1(c.code));
}

// Two blanks on each side of "abc12345" are typed as 12 characters and come back as 8. Of the 33
// digits typed, the field's limit of 32 drops the last one, and the rest is still confirmed.
const PromptCase kPromptCases[] = {
    {"empty_field_confirmed", "", true, true, ""},
    {"blanks_trimmed", "  abc12345  ", true, true, "abc12345"},
    {"thirty_third_character_cannot_be_typed", "123456789012345678901234567890123", true, true,
     "12345678901234567890123456789012"},
    {"close_box_after_typing", "abc12345", false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Prompt, CodePromptTable, ::testing::ValuesIn(kPromptCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The window system shows a minimised dialog again when it is restored: the prompt keeps what
// was typed then, and is empty only when it is opened.
TEST(CodePrompt, RestoredFromMinimisedKeepsWhatWasTyped)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    QString afterRestore = QStringLiteral("not looked at");
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        CodePromptDialog& v = prompt(d);
        QTest::keyClicks(v.currentCodeEdit, QStringLiteral("abc12345"));
        v.setWindowState(Qt::WindowMinimized);
        // Lets the window events of the change be handled. Without it both changes could still be
        // pending when the text is read, and the test would prove nothing.
        QApplication::processEvents();
        v.setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        afterRestore = v.currentCodeEdit->text();
        EXPECT_FALSE(v.confirmedCode().has_value());
        // Confirming after the restore shows that the kept text is also what ask() returns, not
        // just what the field displays.
        v.validateButton->click();
    });
    EXPECT_EQ(w.codePromptDialog->ask(program.ui), std::optional<QString>(QStringLiteral("abc12345")));
    EXPECT_EQ(afterRestore, QStringLiteral("abc12345"));

    // The second opening is the counterpart: here the text typed before must be gone.
    QString onOpen = QStringLiteral("not looked at");
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        onOpen = prompt(d).currentCodeEdit->text();
        d.close();
    });
    // Closing gives no value although the round before it confirmed "abc12345".
    EXPECT_FALSE(w.codePromptDialog->ask(program.ui).has_value());
    EXPECT_EQ(onOpen, QString());
}

} // namespace
