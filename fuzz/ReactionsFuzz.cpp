// Every operation of the window, run through its real button on an offscreen window, with the
// device library answering the fuzzer's bytes. The first byte chooses the operation. After each
// run: the fields are released, the cursor is back, and the exe folder holds no file the
// operations do not write. The status answer also goes through the command line's decoding:
// its listing, its JSON and the monitoring check's line, which must stay one line.
#include "AppContext.h"
#include "ModalInteraction.h"
#include "PasswordVault.h"
#include "DeviceSession.h"
#include "SessionNumbers.h"
#include "StatusOutput.h"
#include "AssociationPage.h"
#include "ActivationPage.h"
#include "BlockPage.h"
#include "CodeChangePage.h"
#include "NetworkPage.h"
#include "TestsPage.h"
#include "SoftwareUpdatePage.h"
#include "MainWindow.h"
#include "EndToEndDataDialog.h"
#include "CodePromptDialog.h"
#include "Output.h"
#include "Text.h"
#include "Verificar.h"
#include "Metricas.h"
#include "Controls.h"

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
    int showModal(QDialog& dialog) override
    {
        if (auto* prompt = qobject_cast<CodePromptDialog*>(&dialog)) {
            prompt->EdtCodigo->setText(QStringLiteral("12345678"));
            prompt->BtnTrocarCod->click();
        } else if (auto* data = qobject_cast<EndToEndDataDialog*>(&dialog)) {
            data->EdtCNPJContrib2->setValue(QStringLiteral("11222333000181"));
            data->BtnOk->click();
        }
        return dialog.result();
    }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void openUrl(QWidget*, const QString&) override {}
};

class FixedClock final : public Clock {
public:
    QTime timeOfDay() override { return now = now.addMSecs(7); }
    QTime now = QTime(10, 0);
};

struct Program {
    QTemporaryDir exeDir;
    QTemporaryDir configDir;
    AgreeingInteraction ui;
    FixedClock clock;
    std::unique_ptr<SodiumPasswordVault> vault;
    std::unique_ptr<MainWindow> window;
    void (*answer)(const char*, size_t) = nullptr;
    QByteArray lastAnswer; // as the library hands it over: up to its first NUL
    QStringList allowed;
};

Program* program = nullptr;

// Nothing the device sends may reach a terminal as a control: printed for a person, in JSON or
// in the monitoring line.
void noControls(const QString& text, bool lineBreaks)
{
    for (const QChar c : text)
        if (isControlCharacter(c) && !(lineBreaks && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            __builtin_trap();
}

// One sample of Prometheus's text format: name{label="value",...} number. A label value holds a
// quote, a backslash or a line break only escaped.
bool isSample(const QString& line)
{
    qsizetype i = 0;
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
        do {
            ++i;
            if (!name() || line.mid(i, 2) != QStringLiteral("=\""))
                return false;
            for (i += 2; i < line.size() && line.at(i) != QLatin1Char('"'); ++i)
                if (line.at(i) == QLatin1Char('\\') && (++i == line.size() || !QStringLiteral("\\\"n").contains(line.at(i))))
                    return false;
            if (++i >= line.size())
                return false;
        } while (line.at(i) == QLatin1Char(','));
        if (line.at(i++) != QLatin1Char('}'))
            return false;
    }
    if (line.mid(i, 1) != QStringLiteral(" "))
        return false;
    bool number = false;
    line.mid(i + 1).toDouble(&number);
    return number;
}

void commandLineStatus(const QByteArray& answer)
{
    const Resposta status = lerResposta(answer);
    if (status.obtida) {
        QString motivo;
        for (const QString& line : listagemStatus(status.campos, &motivo))
            noControls(printable(line), true);
        if (const std::optional<QJsonObject> json = statusJson(status.campos, &motivo))
            noControls(jsonSeguro(QJsonDocument(*json).toJson(QJsonDocument::Indented)), true);
        noControls(printable(status.texto()), true);
    }
    // The same answer as ConsultarSAT's and as the status': one line, no control, and the device's
    // texts cut so the performance data always fits.
    for (const Resposta& consulta : {lerResposta("1|08000|SAT em operação||"), status}) {
        const Verificacao v = avaliar(consulta, status, QDateTime::currentDateTime(), Limites{});
        noControls(v.linha, false);
        if (v.estado < Ok || v.estado > Unknown || v.linha.size() > 1500)
            __builtin_trap();
        // The same answers as Prometheus's figures: every line a comment or a well-formed sample.
        const QString figures = metricas(Respostas{consulta, status, QDateTime::currentDateTime()}, std::chrono::milliseconds(5));
        noControls(figures, true);
        if (!figures.endsWith(QLatin1Char('\n')) || figures.contains(QLatin1Char('\t')))
            __builtin_trap();
        for (const QString& line : figures.chopped(1).split(QLatin1Char('\n')))
            if (!line.startsWith(QStringLiteral("# ")) && !isSample(line))
                __builtin_trap();
        // The same answers as the Zabbix agent's JSON: one object that says whether it answered.
        const QByteArray json = QJsonDocument(metricsJson(Respostas{consulta, status, QDateTime::currentDateTime()},
                                                          std::chrono::milliseconds(5)))
                                    .toJson(QJsonDocument::Indented);
        noControls(jsonSeguro(json), true);
        if (!QJsonDocument::fromJson(json).object().value(QStringLiteral("respondeu")).isDouble())
            __builtin_trap();
    }
}

using Operation = std::function<void(MainWindow&)>;

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = {
        [](MainWindow& w) { w.BtnPrincipal->click(); },
        [](MainWindow& w) {
            w.BtnAtivacao->click();
            w.tabAtivar->EdtCodAtiv2->setText(QStringLiteral("12345678"));
            w.tabAtivar->EdtCodAtiv2Conf->setText(QStringLiteral("12345678"));
            w.tabAtivar->EdtCNPJContrib->setValue(QStringLiteral("11222333000181"));
            w.tabAtivar->cbo->setCurrentIndex(25);
            w.tabAtivar->BtnAtivar->click();
        },
        [](MainWindow& w) {
            w.BtnAssocAssin->click();
            w.tabAssocAss->EdtCodAtiv3->setText(QStringLiteral("12345678"));
            w.tabAssocAss->EdtCNPJContrib2->setValue(QStringLiteral("11222333000181"));
            w.tabAssocAss->EdtCNPJSw->setValue(QStringLiteral("16716114000172"));
            w.tabAssocAss->EdtAssinatura->setText(QString(344, QLatin1Char('A')));
            w.tabAssocAss->BitAssociar->click();
        },
        [](MainWindow& w) {
            w.BtnConfRede->click();
            w.tabConfRede->LblEdtCodRede->setText(QStringLiteral("12345678"));
            w.tabConfRede->BitBtn4->click();
        },
        [](MainWindow& w) {
            w.BtnBloquearSAT->click();
            w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("12345678"));
            w.tabBloq->BitBloquSAT->click();
        },
        [](MainWindow& w) {
            w.BtnBloquearSAT->click();
            w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("12345678"));
            w.tabBloq->BitBtn5->click();
        },
        [](MainWindow& w) {
            w.BtnBloquearSAT->click();
            w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("12345678"));
            w.tabBloq->BitDesatSAT->click();
        },
        [](MainWindow& w) {
            w.BtnCodAtivacao->click();
            if (!w.tabCodAtiva->CheckMudaCodigo->isChecked())
                w.tabCodAtiva->CheckMudaCodigo->click();
            w.tabCodAtiva->EdtCodigo->setText(QStringLiteral("12345678"));
            w.tabCodAtiva->EdtNovoCodigo->setText(QStringLiteral("87654321"));
            w.tabCodAtiva->EdtNovoCodigo2->setText(QStringLiteral("87654321"));
            try {
                w.tabCodAtiva->BtnTrocarCod->click();
            } catch (...) {
            }
        },
        [](MainWindow& w) {
            w.BitAtualizaSW->click();
            w.tavAtualizaSW->EdtCodAtiv7->setText(QStringLiteral("12345678"));
            w.tavAtualizaSW->BtnAtualizarSW->click();
        },
        [](MainWindow& w) {
            w.BtnTestefimafim->click();
            w.tabTeste->BtnTesteAtivacao->click();
        },
        [](MainWindow& w) {
            w.BtnTestefimafim->click();
            w.tabTeste->Edit1->setText(QStringLiteral("000123"));
            w.tabTeste->BtnSessao->click();
        },
        [](MainWindow& w) {
            w.BtnTestefimafim->click();
            w.tabTeste->BtnSessaoFiscal->click();
        },
        [](MainWindow& w) {
            w.BitBtnStatus->click();
            commandLineStatus(program->lastAnswer);
        },
        [](MainWindow& w) { w.BitLogs->click(); },
        [](MainWindow& w) { w.BitSuperLog->click(); },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    program = new Program;
    program->vault =
        std::make_unique<SodiumPasswordVault>(QDir(program->configDir.path()).filePath(QStringLiteral("brevant/key")));
    const QString library = BuildFlavor::current().libraryFiles.first();
    const QString libraryPath = QDir(program->exeDir.path()).filePath(library);
    if (!QFile::copy(QStringLiteral(FUZZ_ANSWER_SAT), libraryPath))
        __builtin_trap();
    // The same file the window loads: the same instance, so its answer is set here.
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW);
    if (!handle)
        __builtin_trap();
    program->answer = reinterpret_cast<void (*)(const char*, size_t)>(dlsym(handle, "FuzzSat_Answer"));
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
    const Operation& operation = all[data[0] % all.size()];
    program->answer(reinterpret_cast<const char*>(data + 1), size - 1);
    program->lastAnswer = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(strnlen(
                                         reinterpret_cast<const char*>(data + 1), size - 1)));
    MainWindow& w = *program->window;
    operation(w);
    if (w.lastCall.answerFields.has_value() || QApplication::overrideCursor())
        __builtin_trap();
    for (const QString& file : QDir(program->exeDir.path()).entryList(QDir::Files | QDir::Hidden))
        if (!program->allowed.contains(file))
            __builtin_trap();
    return 0;
}
