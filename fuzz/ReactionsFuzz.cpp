// Every operation of the window, run through its real button on an offscreen window, with the
// device library answering the fuzzer's bytes. The first byte chooses the operation. After each
// run: the fields are released, the cursor is back, and the exe folder holds no file the
// operations do not write. The status answer also goes through the command line's decoding:
// its listing, its JSON and the monitoring check's line, which must stay one line.
#include "app/AppContext.h"
#include "platform/ModalInteraction.h"
#include "platform/PasswordVault.h"
#include "device/Answer.h"
#include "device/SessionNumbers.h"
#include "cli/StatusOutput.h"
#include "device/StatusListing.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/network/NetworkPage.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "app/WindowStartup.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/CodePromptDialog.h"
#include "cli/Output.h"
#include "device/Text.h"
#include "cli/MonitoringCheck.h"
#include "cli/Metrics.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Answers every box as a user who goes along with everything would.
class AgreeingInteraction final : public ModalInteraction {
public:
    void message(const QString&, const QString&, Icon) override {}
    bool confirm(const QString&, const QString&, Icon) override { return true; }
    // Fills and clicks the dialog without opening it, so no event loop waits for a user. A dialog
    // of another type is left untouched and gives the result it already has.
    int showModal(QDialog& dialog) override
    {
        if (auto* prompt = qobject_cast<CodePromptDialog*>(&dialog)) {
            // The same code that the operations type into the pages.
            prompt->currentCodeEdit->setText(QStringLiteral("12345678"));
            prompt->validateButton->click();
        } else if (auto* data = qobject_cast<EndToEndDataDialog*>(&dialog)) {
            data->taxpayerCnpjEdit->setValue(QStringLiteral("11222333000181"));
            data->okButton->click();
        }
        return dialog.result();
    }
    // An empty name is what Qt's file dialogs return when cancelled, so no path is ever chosen for
    // the window.
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void openUrl(QWidget*, const QString&) override {}
};

// Starts at ten o'clock and moves 7 ms with each reading, so times depend on the number of
// readings and not on the machine: the first gives 10:00:00.007, the second 10:00:00.014.
class FixedClock final : public Clock {
public:
    QTime timeOfDay() override { return now = now.addMSecs(7); }
    QTime now = QTime(10, 0);
};

// What lives across runs. It is made once and shared by every input, so the window keeps its page,
// fields and check boxes from one run to the next. The context given to the window points at ui,
// clock and vault, which must therefore stay where they are.
struct Program {
    QTemporaryDir exeDir;
    QTemporaryDir configDir;
    AgreeingInteraction ui;
    FixedClock clock;
    std::unique_ptr<SodiumPasswordVault> vault;
    std::unique_ptr<MainWindow> window;
    // FuzzSat_Answer inside the copied library, looked up by name during initialization.
    void (*answer)(const char*, size_t) = nullptr;
    QByteArray lastAnswer; // as the library hands it over: up to its first NUL
    // The only file names that may be in the exe folder after a run.
    QStringList allowed;
};

Program* program = nullptr;

// Nothing the device sends may reach a terminal as a control: printed for a person, in JSON or
// in the monitoring line.
void noControls(const QString& text, bool lineBreaks)
{
    // With lineBreaks, line feed and tab are let through and other controls still trap; without
    // it, every control traps, which is how a text is held to one line.
    for (const QChar c : text)
        if (isControlCharacter(c) && !(lineBreaks && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            __builtin_trap();
}

// One sample of Prometheus's text format: name{label="value",...} number. A label value holds a
// quote, a backslash or a line break only escaped.
bool isSample(const QString& line)
{
    // The cursor shared by both lambdas below: name moves it past what it accepts, and the rest of
    // the function continues from there.
    qsizetype i = 0;
    // Reads line.at(i) unchecked, so i must be inside the line; a digit is accepted anywhere but
    // first.
    const auto nameChar = [&](bool first) {
        const QChar c = line.at(i);
        return c == QLatin1Char('_') || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (!first && c.isDigit());
    };
    const auto name = [&] {
        const qsizetype start = i;
        while (i < line.size() && nameChar(i == start))
            ++i;
        return i > start;
    };
    if (!name())
        return false;
    if (i < line.size() && line.at(i) == QLatin1Char('{')) {
        // Each turn starts on the '{' or on a ',' and steps over it. With up{a="x",b="y"} 1 the
        // first turn ends on the comma and the second on the '}'. Empty braces fail, as a name
        // must follow.
        do {
            ++i;
            // mid gives a shorter string near the end of the line, so the comparison fails there
            // without a bounds check.
            if (!name() || line.mid(i, 2) != QStringLiteral("=\""))
                return false;
            // Starts past the =" and stops at the closing quote. A backslash takes the next
            // character with it, so an escaped quote does not end the value; only a backslash, a
            // quote or an n may follow one.
            for (i += 2; i < line.size() && line.at(i) != QLatin1Char('"'); ++i)
                if (line.at(i) == QLatin1Char('\\') && (++i == line.size() || !QStringLiteral("\\\"n").contains(line.at(i))))
                    return false;
            // Steps over the closing quote. If the loop ran out of line without finding one, i is
            // already at the end and this refuses the line too.
            if (++i >= line.size())
                return false;
        } while (line.at(i) == QLatin1Char(','));
        if (line.at(i++) != QLatin1Char('}'))
            return false;
    }
    // Everything after this space must convert as one number, so a sample with a trailing
    // timestamp is refused.
    if (line.mid(i, 1) != QStringLiteral(" "))
        return false;
    bool number = false;
    line.mid(i + 1).toDouble(&number);
    return number;
}

// Puts one device answer through the outputs of the command line and traps if any of them breaks
// its format. The checks run in sequence on the same decoded answer.
void commandLineStatus(const QByteArray& answer)
{
    const Answer status = readAnswer(answer);
    // An unreadable answer has no fields to list, but it still goes on to the monitoring outputs
    // below, which have to cope with it.
    if (status.readable) {
        QString reason;
        for (const QString& line : statusLines(status.fields, &reason))
            noControls(printable(line), true);
        // No object means the fields could not be turned into JSON, which is a permitted outcome
        // and leaves nothing to check.
        if (const std::optional<QJsonObject> json = statusJson(status.fields, &reason))
            noControls(safeJson(QJsonDocument(*json).toJson(QJsonDocument::Indented)), true);
        noControls(printable(status.text()), true);
    }
    // The same answer as ConsultarSAT's and as the status': one line, no control, and the device's
    // texts cut so the performance data always fits.
    for (const Answer& query : {readAnswer("1|08000|SAT em operação||"), status}) {
        // The first round pairs the status with a fixed, well-formed query answer, so the device's
        // bytes arrive only as status; the second uses them on both sides.
        const CheckResult v = evaluate(query, status, QDateTime::currentDateTime(), CheckLimits{});
        noControls(v.line, false);
        // The state must stay within Ok to Unknown, and the line within 1500 characters whatever
        // length the device sent.
        if (v.state < Ok || v.state > Unknown || v.line.size() > 1500)
            __builtin_trap();
        // The same answers as Prometheus's figures: every line a comment or a well-formed sample.
        const QString figures = metricsText(CheckAnswers{query, status, QDateTime::currentDateTime()}, std::chrono::milliseconds(5));
        noControls(figures, true);
        // Tabs need their own test because noControls lets them through when line breaks are
        // allowed.
        if (!figures.endsWith(QLatin1Char('\n')) || figures.contains(QLatin1Char('\t')))
            __builtin_trap();
        // The last line feed is cut off first; otherwise split would add an empty line at the end,
        // which isSample refuses.
        for (const QString& line : figures.chopped(1).split(QLatin1Char('\n')))
            if (!line.startsWith(QStringLiteral("# ")) && !isSample(line))
                __builtin_trap();
        // The same answers as the Zabbix agent's JSON: one object that says whether it answered.
        const QByteArray json = QJsonDocument(metricsJson(CheckAnswers{query, status, QDateTime::currentDateTime()},
                                                          std::chrono::milliseconds(5)))
                                    .toJson(QJsonDocument::Indented);
        noControls(safeJson(json), true);
        // Also traps when the text does not parse or the key is absent, since both give a value
        // that is not a number.
        if (!QJsonDocument::fromJson(json).object().value(QStringLiteral("respondeu")).isDouble())
            __builtin_trap();
    }
}

using Operation = std::function<void(MainWindow&)>;

// The position in this list is what the first input byte selects, so inserting or reordering
// entries changes what saved inputs do. With the 15 entries here, bytes 12 and 27 both run the
// status query.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = {
        [](MainWindow& w) { w.homeButton->click(); },
        [](MainWindow& w) {
            w.activationPageButton->click();
            // Typed again on each run, because the window is shared and an earlier operation may
            // have changed the fields.
            w.activationPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.activationPage->activationCodeConfirmEdit->setText(QStringLiteral("12345678"));
            w.activationPage->taxpayerCnpjEdit->setValue(QStringLiteral("11222333000181"));
            w.activationPage->ufList->setCurrentIndex(25);
            w.activationPage->activateButton->click();
        },
        [](MainWindow& w) {
            w.associationPageButton->click();
            w.associationPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.associationPage->taxpayerCnpjEdit->setValue(QStringLiteral("11222333000181"));
            w.associationPage->softwareHouseCnpjEdit->setValue(QStringLiteral("16716114000172"));
            w.associationPage->signature->edit->setText(QString(344, QLatin1Char('A')));
            w.associationPage->associateButton->click();
        },
        [](MainWindow& w) {
            w.networkPageButton->click();
            w.networkPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.networkPage->sendButton->click();
        },
        [](MainWindow& w) {
            w.blockPageButton->click();
            w.blockPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.blockPage->blockButton->click();
        },
        [](MainWindow& w) {
            w.blockPageButton->click();
            w.blockPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.blockPage->unblockButton->click();
        },
        [](MainWindow& w) {
            w.blockPageButton->click();
            w.blockPage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.blockPage->deactivateButton->click();
        },
        [](MainWindow& w) {
            w.codeChangePageButton->click();
            // A click toggles the box, and its state survives from earlier runs, so clicking
            // without this test would switch it off every second time.
            if (!w.codeChangePage->changeCodeCheck->isChecked())
                w.codeChangePage->changeCodeCheck->click();
            w.codeChangePage->currentCodeEdit->setText(QStringLiteral("12345678"));
            w.codeChangePage->newCodeEdit->setText(QStringLiteral("87654321"));
            w.codeChangePage->newCodeConfirmEdit->setText(QStringLiteral("87654321"));
            // An exception from this click is absorbed so that the run goes on to the checks on
            // fields, cursor and files.
            try {
                w.codeChangePage->changeCodeButton->click();
            } catch (...) {
            }
        },
        [](MainWindow& w) {
            w.softwareUpdatePageButton->click();
            w.softwareUpdatePage->activationCodeEdit->setText(QStringLiteral("12345678"));
            w.softwareUpdatePage->updateButton->click();
        },
        [](MainWindow& w) {
            w.testsPageButton->click();
            w.testsPage->activationTestButton->click();
        },
        [](MainWindow& w) {
            w.testsPageButton->click();
            w.testsPage->sessionNumberEdit->setText(QStringLiteral("000123"));
            w.testsPage->querySessionButton->click();
        },
        [](MainWindow& w) {
            w.testsPageButton->click();
            w.testsPage->queryFiscalSessionButton->click();
        },
        [](MainWindow& w) {
            w.statusPageButton->click();
            // Relies on lastAnswer being set before the operation is called.
            commandLineStatus(program->lastAnswer);
        },
        [](MainWindow& w) { w.extractLogsButton->click(); },
        [](MainWindow& w) { w.superLogButton->click(); },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must come before the QApplication, which reads the variable when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so that it outlives this function; the window and its widgets need it in every later
    // run.
    static QApplication app(*argc, *argv);
    program = new Program;
    // The key goes in the separate config folder, so it does not count as a stray file in the exe
    // folder.
    program->vault =
        std::make_unique<SodiumPasswordVault>(QDir(program->configDir.path()).filePath(QStringLiteral("brevant/key")));
    const QString library = BuildFlavor::current().libraryFiles.first();
    const QString libraryPath = QDir(program->exeDir.path()).filePath(library);
    // Copied under the name the current flavor expects. copy does not overwrite, but the folder is
    // new, so a false here means a real failure.
    if (!QFile::copy(QStringLiteral(FUZZ_ANSWER_SAT), libraryPath))
        __builtin_trap();
    // The same file the window loads: the same instance, so its answer is set here.
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW);
    if (!handle)
        __builtin_trap();
    program->answer = reinterpret_cast<void (*)(const char*, size_t)>(dlsym(handle, "FuzzSat_Answer"));
    // Local, but what it points to belongs to program and remains after this function returns.
    AppContext context;
    context.exeDir = program->exeDir.path();
    context.programFile = QStringLiteral("/proc/self/exe");
    context.ui = &program->ui;
    context.clock = &program->clock;
    context.vault = program->vault.get();
    program->window = startProgram(context);
    program->window->show();
    program->allowed = {library, QStringLiteral("Parametros.xml"), QStringLiteral("ConfRede.xml"),
                        QStringLiteral("CFe.xml")};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto& all = operations();
    // The remainder keeps any byte value within the list.
    const Operation& operation = all[data[0] % all.size()];
    // Set before the operation, so that device calls made during it receive this input; the choice
    // byte is left out.
    program->answer(reinterpret_cast<const char*>(data + 1), size - 1);
    // Cut at the first NUL to match what a caller of the library sees. strnlen keeps the search
    // inside the input, which need not contain a NUL.
    program->lastAnswer = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(strnlen(
                                         reinterpret_cast<const char*>(data + 1), size - 1)));
    MainWindow& w = *program->window;
    operation(w);
    // Both must be clear when the operation ends: no answer fields still held by the last call,
    // and no override cursor left on the application.
    if (w.lastCall.answerFields.has_value() || QApplication::overrideCursor())
        __builtin_trap();
    // Hidden is included so that dot files are caught too. The folder is shared by all runs, so a
    // stray file is reported in the run that leaves it behind.
    for (const QString& file : QDir(program->exeDir.path()).entryList(QDir::Files | QDir::Hidden))
        if (!program->allowed.contains(file))
            __builtin_trap();
    return 0;
}
