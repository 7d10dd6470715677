/*
 * Sets up the program with a simulated device for the end-to-end page tests and scripts the
 * answers to its dialogs. The answering helpers only register a callback under the dialog's name,
 * so a test calls them before the click that opens the dialog.
 */
#include "tests/pages/endtoend/EndToEndSupport.h"

#include "pages/endtoend/TestsPage.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/CodePromptDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

MainWindow& startWithDevice(TestProgram& program)
{
    program.addEmulator();
    const QString library = BuildFlavor::current().libraryFiles.first();
    program.addFile(library + QStringLiteral(".estado"),
                    "atrasoAtivacaoMs=0\natrasoAtualizacaoMs=0\natrasoDemaisMs=0\n");
    return program.start();
}

void activateDevice(TestProgram& program)
{
    MainWindow& w = program.window();
    // Named arrays, because data() hands out pointers that must stay valid until AtivarSAT
    // returns.
    QByteArray code = kActivationCode.toLatin1();
    QByteArray cnpj = kTaxpayerCnpj.toLatin1();
    const QByteArray answer = w.sat.AtivarSAT(1, 1, code.data(), cnpj.data(), 35);
    ASSERT_TRUE(answer.startsWith("000001|04000|")) << answer.toStdString();
}

void answerCode(TestProgram& program, const QString& code)
{
    program.ui.answerDialog(QStringLiteral("TFValida"), [code](QDialog& d) {
        // The cast is unchecked: it relies on "TFValida" naming a CodePromptDialog.
        auto& v = static_cast<CodePromptDialog&>(d);
        v.currentCodeEdit->setText(code);
        v.validateButton->click();
    });
}

void answerTestData(TestProgram& program, std::function<void(EndToEndDataDialog&)> fill, bool ok)
{
    program.ui.answerDialog(QStringLiteral("TFFimAFim"), [fill, ok](QDialog& d) {
        auto& f = static_cast<EndToEndDataDialog&>(d);
        if (fill)
            fill(f);
        if (ok)
            f.okButton->click();
        else
            f.close();
    });
}

QStringList memoLines(const MainWindow& w)
{
    // split() on an empty string gives one empty line, so an empty memo is mapped to an empty
    // list; tests rely on isEmpty().
    const QString text = w.testsPage->resultMemo->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}
