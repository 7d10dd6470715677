/*
 * Presses every device operation of a running main window while the simulated device returns
 * malformed, huge or unexpected answers, and checks that the program carries on. One test runs per
 * operation and goes through all answers in the same window, so damage left by one answer would
 * show up in the next. An interaction object agrees to every box and fills in the dialogs, so
 * nothing waits for a user. After each press the test compares the status line, the call count,
 * the cursor and a digest of the exe folder.
 */
#include "tests/harness/EmulatorControl.h"
#include "platform/PasswordVault.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/network/NetworkPage.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "tests/harness/TestProgram.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/CodePromptDialog.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Goes along with every box: the sweep cannot list in advance which boxes each hostile answer
// brings, only that the program survives them. Records what was shown.
class AgreeingInteraction final : public ModalInteraction {
public:
    // Holds message texts, object names of dialogs and URLs in the order in which they came.
    // Confirmations are not recorded.
    QStringList shown;
    void message(const QString&, const QString& text, Icon) override { shown << text; }
    // Agreeing always takes the branch that goes on, so an operation that asks first still reaches
    // the device.
    bool confirm(const QString&, const QString&, Icon) override { return true; }
    // The dialog is never executed: its fields are set and its own button is clicked, so no nested
    // event loop can block the sweep. The result comes from the dialog's handlers, as it would for
    // a user. A dialog of another type is left untouched and its current result is returned.
    int showModal(QDialog& dialog) override
    {
        shown << dialog.objectName();
        if (auto* prompt = qobject_cast<CodePromptDialog*>(&dialog)) {
            prompt->currentCodeEdit->setText(kActivationCode);
            prompt->validateButton->click();
        } else if (auto* data = qobject_cast<EndToEndDataDialog*>(&dialog)) {
            data->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
            data->okButton->click();
        }
        return dialog.result();
    }
    // An empty name is what a cancelled file dialog gives, so no file outside the temporary folder
    // is chosen.
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void openUrl(QWidget*, const QString& url) override { shown << url; }
};

// One row of the sweep. The press function must lead to exactly one call of the named device
// function, since the test forces the answer for that function and counts its calls.
struct Operation {
    const char* name;
    // Need not be unique: "logs" and "superlog" both end in ExtrairLogs, reached through different
    // buttons.
    const char* function;
    // When true, only CFe.xml is left out of the folder comparison; every other file must still be
    // unchanged.
    bool writesCFe; // the operation writes or deletes CFe.xml by design
    std::function<void(MainWindow&)> press;
};
// Keeps GoogleTest from printing the row's bytes, which would include the inside of a
// std::function.
void PrintTo(const Operation& c, std::ostream* os) { *os << c.name; }

// Each press goes to its page and fills in all the fields it needs again, because the same window
// is used for every answer and a page may have been cleared by the one before. Incomplete input
// would be refused before the device is called, and the call count would then fail.
const Operation kOperations[] = {
    {"home_query", "ConsultarSAT", false, [](MainWindow& w) { w.homeButton->click(); }},
    {"activation", "AtivarSAT", false,
     [](MainWindow& w) {
         w.activationPageButton->click();
         w.activationPage->activationCodeEdit->setText(kActivationCode);
         w.activationPage->activationCodeConfirmEdit->setText(kActivationCode);
         w.activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
         // Chosen by its text, so the row does not depend on the position of SP in the list.
         w.activationPage->ufList->setCurrentIndex(w.activationPage->ufList->findText(QStringLiteral("SP")));
         w.activationPage->activateButton->click();
     }},
    {"association", "AssociarAssinatura", false,
     [](MainWindow& w) {
         w.associationPageButton->click();
         w.associationPage->activationCodeEdit->setText(kActivationCode);
         w.associationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
         w.associationPage->softwareHouseCnpjEdit->setValue(kCnpjSoftwareHouse);
         w.associationPage->signature->edit->setText(QString(344, QLatin1Char('A')));
         w.associationPage->associateButton->click();
     }},
    {"network", "ConfigurarInterfaceDeRede", false,
     [](MainWindow& w) {
         w.networkPageButton->click();
         w.networkPage->activationCodeEdit->setText(kActivationCode);
         w.networkPage->sendButton->click();
     }},
    {"block", "BloquearSAT", false,
     [](MainWindow& w) {
         w.blockPageButton->click();
         w.blockPage->activationCodeEdit->setText(kActivationCode);
         w.blockPage->blockButton->click();
     }},
    {"unblock", "DesbloquearSAT", false,
     [](MainWindow& w) {
         w.blockPageButton->click();
         w.blockPage->activationCodeEdit->setText(kActivationCode);
         w.blockPage->unblockButton->click();
     }},
    {"code_change", "TrocarCodigoDeAtivacao", false,
     [](MainWindow& w) {
         w.codeChangePageButton->click();
         // Clicked only when it is off: the window is reused, and a second click would switch the
         // option off again for the next answer.
         if (!w.codeChangePage->changeCodeCheck->isChecked())
             w.codeChangePage->changeCodeCheck->click();
         w.codeChangePage->currentCodeEdit->setText(kActivationCode);
         // New code and confirmation must agree, or the page could refuse the request before the
         // device sees it.
         w.codeChangePage->newCodeEdit->setText(QStringLiteral("87654321"));
         w.codeChangePage->newCodeConfirmEdit->setText(QStringLiteral("87654321"));
         w.codeChangePage->changeCodeButton->click();
     }},
    {"update", "AtualizarSoftwareSAT", false,
     [](MainWindow& w) {
         w.softwareUpdatePageButton->click();
         w.softwareUpdatePage->activationCodeEdit->setText(kActivationCode);
         w.softwareUpdatePage->updateButton->click();
     }},
    {"end_to_end_test", "TesteFimAFim", true,
     [](MainWindow& w) {
         w.testsPageButton->click();
         w.testsPage->activationTestButton->click();
     }},
    {"session_query", "ConsultarNumeroSessao", true,
     [](MainWindow& w) {
         w.testsPageButton->click();
         // Any well-formed number will do, because the answer is forced and not looked up.
         w.testsPage->sessionNumberEdit->setText(QStringLiteral("000123"));
         w.testsPage->querySessionButton->click();
     }},
    {"last_fiscal_session", "ConsultarUltimaSessaoFiscal", true,
     [](MainWindow& w) {
         w.testsPageButton->click();
         w.testsPage->queryFiscalSessionButton->click();
     }},
    {"status", "ConsultarStatusOperacional", false, [](MainWindow& w) { w.statusPageButton->click(); }},
    {"logs", "ExtrairLogs", false, [](MainWindow& w) { w.extractLogsButton->click(); }},
    {"superlog", "ExtrairLogs", false, [](MainWindow& w) { w.superLogButton->click(); }},
};

// One forced answer. The expected status line is written out by hand instead of being worked out
// from the answer, so the test does not repeat the program's own conversion.
struct Hostile {
    const char* name;
    QByteArray answer;
    QString status; // the status line afterwards
};

QByteArray manyFields()
{
    // About 10 MB: the head of an answer, then ten thousand fields of a kilobyte.
    QByteArray a = "123456|08000|";
    // The loop adds 10000 x 1025 = 10,250,000 bytes to a head of 13. The reserve of 10,505,760
    // holds them all, so the array does not grow in steps.
    a.reserve(10 * 1024 * 1024 + 20000);
    for (int i = 0; i < 10000; ++i)
        a += QByteArray(1024, char('a' + i % 26)) + '|';
    return a;
}

// The status line shows the first 110 characters and then " ...": 13 for the head and 97 from the
// first field, which consists of the letter a. The other answers are shorter and appear whole.
const QString kLongStatus = QStringLiteral("123456|08000|") + QString(97, QLatin1Char('a')) + QStringLiteral(" ...");

// Covers several kinds of trouble: missing fields, sheer size, bytes that are not UTF-8, Base64
// that is damaged or decodes to something other than XML, a foreign session number and an early
// end. The status line must show what arrived, even when the content is of no use.
QList<Hostile> hostileAnswers()
{
    // In invalid_utf8 each offending byte becomes one replacement character, so the fields give
    // three, three and two. The second field is an encoded surrogate and the third an overlong
    // form, both forbidden in UTF-8.
    return {
        {"empty", "", QString()},
        {"only_a_bar", "|", QStringLiteral("|")},
        {"session_only", "123456", QStringLiteral("123456")},
        {"code_only", "123456|09000", QStringLiteral("123456|09000")},
        {"ten_megabytes_of_fields", manyFields(), kLongStatus},
        {"invalid_utf8", "123456|08000|\xff\xfe\xc3|\xed\xa0\x80|\xc0\xaf",
         QStringLiteral("123456|08000|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD")},
        {"base64_with_garbage", "123456|09000|Emitido|||@@@!!PD94bWw*&^%$||000000|CFe1",
         QStringLiteral("123456|09000|Emitido|||@@@!!PD94bWw*&^%$||000000|CFe1")},
        {"test_cfe_not_xml", "123456|09000|Emitido com sucesso|||" + QByteArray("<CFe><sem fim").toBase64() + "|x|y|z",
         QStringLiteral("123456|09000|Emitido com sucesso|||") + QString::fromLatin1(QByteArray("<CFe><sem fim").toBase64())
             + QStringLiteral("|x|y|z")},
        {"sale_cfe_not_xml",
         "123456|06000|0000|Emitido|||" + QByteArray("nada de XML\n<a>").toBase64() + "|20240101120000|CFe1|1.00||q",
         QStringLiteral("123456|06000|0000|Emitido|||") + QString::fromLatin1(QByteArray("nada de XML\n<a>").toBase64())
             + QStringLiteral("|20240101120000|CFe1|1.00||q")},
        {"session_not_ours", "999999|08000|SAT em opera\xc3\xa7\xc3\xa3o|1234|Mensagem",
         QStringLiteral("999999|08000|SAT em operação|1234|Mensagem")},
        // The library's text ends at its first NUL: the rest never reaches the program.
        {"cut_short_by_a_nul", QByteArray("123456|08000|corta", 18) + QByteArray(1, '\0') + "do|0000|x",
         QStringLiteral("123456|08000|corta")},
    };
}

// Name and digest of every file of the exe folder but the simulated device's own.
QMap<QString, QByteArray> folderState(const QString& dir)
{
    // A sorted map from name to digest, so two states can be compared directly whatever order the
    // folder was listed in. Hidden files are listed too, which would reveal a temporary file left
    // behind under a dotted name.
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        // Matching the beginning of the name also leaves out companions of the library such as its
        // ".estado" file, which belong to the device and not to the program.
        if (name.startsWith(BuildFlavor::current().libraryFiles.first()))
            continue;
        QFile f(QDir(dir).filePath(name));
        f.open(QIODevice::ReadOnly);
        out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

class AnswerSweep : public ::testing::TestWithParam<Operation> {};

// Every hostile answer forced on the simulated device, through the operation's real button: no
// crash, no hang, the answer in the status line, no file created, replaced or deleted but those
// the operation writes by design.
TEST_P(AnswerSweep, SurvivesEveryHostileAnswer)
{
    const Operation& op = GetParam();
    // Declared before the window, as are the interaction, clock and vault below, because the
    // context holds plain pointers to them. Locals are destroyed in reverse order, so the window
    // goes first while everything it points to still exists.
    QTemporaryDir exeDir;
    QTemporaryDir configDir;
    const QString library = BuildFlavor::current().libraryFiles.first();
    // A fresh copy for each operation, so no device state carries over from another one. Fatal,
    // since nothing below makes sense without a library.
    ASSERT_TRUE(QFile::copy(emulatorLibraryPath(), QDir(exeDir.path()).filePath(library)));
    AgreeingInteraction ui;
    TestClock clock;
    SodiumPasswordVault vault(QDir(configDir.path()).filePath(QStringLiteral("brevant/key")));
    AppContext context;
    context.exeDir = exeDir.path();
    context.programFile = programExecutablePath();
    context.ui = &ui;
    context.clock = &clock;
    context.vault = &vault;
    std::unique_ptr<MainWindow> w = startProgram(context);
    w->show();
    // Addresses the same copy of the library that the window was started with, the one in this
    // test's own folder.
    EmulatorControl device(QDir(exeDir.path()).filePath(library));

    for (const Hostile& h : hostileAnswers()) {
        SCOPED_TRACE(h.name);
        // Taken anew for each answer, so a change is blamed on the answer that caused it and is
        // not reported again for those after it.
        const QMap<QString, QByteArray> before = folderState(exeDir.path());
        const int calls = device.callCount(op.function);
        // Has to come just before the press, since the answer is meant for the next call of this
        // function.
        device.forceNext(op.function, h.answer);
        QElapsedTimer timer;
        timer.start();
        // An exception would otherwise end the whole test; caught here, it counts as a failure and
        // the remaining answers are still tried.
        try {
            op.press(*w);
        } catch (...) {
            ADD_FAILURE() << "an error escaped the window";
        }
        // A hang, not a slow machine: the 32-bit tests may run emulated on a loaded machine.
        EXPECT_LT(timer.elapsed(), 90000) << "took too long";
        // One call exactly. None would mean that the page refused the input and the answer was
        // never used; a second call would get an answer other than the forced one.
        EXPECT_EQ(device.callCount(op.function), calls + 1);
        EXPECT_EQ(w->statusLineLabel->text(), h.status);
        // The split answer must be gone once the operation is over, so that no later step can work
        // with fields from a hostile answer.
        EXPECT_FALSE(w->lastCall.answerFields.has_value());
        // The wait cursor must be taken off on the error paths too, or the window would go on
        // looking busy.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QMap<QString, QByteArray> after = folderState(exeDir.path());
        if (op.writesCFe) {
            // Removed from both states, because the operation may create, replace or delete it.
            // Taking it from one side only would report a difference whenever the file existed.
            after.remove(QStringLiteral("CFe.xml"));
            QMap<QString, QByteArray> expected = before;
            expected.remove(QStringLiteral("CFe.xml"));
            EXPECT_EQ(after.keys(), expected.keys());
            EXPECT_EQ(after, expected);
        } else {
            // The names are compared first: a created or deleted file then appears by name, before
            // the comparison of digests that also finds replaced content.
            EXPECT_EQ(after.keys(), before.keys());
            EXPECT_EQ(after, before);
        }
    }
    // No answer may have closed the window, not even one that was followed by an error box.
    EXPECT_TRUE(w->isVisible());
}

// Makes one test per row, 14 in all, each going through the 11 answers. The row's name becomes
// part of the test name, so a single operation can be run by filter.
INSTANTIATE_TEST_SUITE_P(DeviceFunctions, AnswerSweep, ::testing::ValuesIn(kOperations),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
