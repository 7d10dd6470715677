#include "TestsPage.h"

#include "CallSequence.h"
#include "Cnpj.h"
#include "XmlFormatter.h"
#include "TestSale.h"
#include "SignatureFile.h"
#include "ModalInteraction.h"
#include "ParameterStore.h"
#include "SatLibrary.h"
#include "LastCall.h"
#include "StoredSale.h"
#include "Text.h"
#include "EndToEndDataDialog.h"
#include "CodePromptDialog.h"
#include "Controls.h"
#include "WholeFile.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kRegua(54, QLatin1Char('-'));
const QString kCFeXml = QStringLiteral("CFe.xml");

} // namespace

TestsPage::TestsPage(const PageContext& context, EndToEndDataDialog& fimAFim, QWidget* parent)
    : Page(context, QStringLiteral("TabTeste"), QString(), {}, parent), FFimAFim(fimAFim)
{
    header()->setObjectName(QStringLiteral("Panel4"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 4);
    MemoCFe = makeMemo(QStringLiteral("MemoCFe"), 13, body());
    MemoCFe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoCFe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window fixes the memo's height at start-up; room to spare stays below it.
    column->addWidget(MemoCFe, 1, Qt::AlignTop);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 0);
    BtnTesteAtivacao = makeButton(QStringLiteral("BtnTesteAtivacao"), QStringLiteral("FimAFim Ativação"), body());
    BtnTesteProducao = makeButton(QStringLiteral("BtnTesteProducao"), QStringLiteral("FimAFim Produção"), body());
    BtnNaveg = makeButton(QStringLiteral("BtnNaveg"), QStringLiteral("Abrir no Navegador"), body());
    grid->addWidget(BtnTesteAtivacao, 0, 0, 1, 2);
    grid->addWidget(BtnTesteProducao, 0, 2, 1, 2);
    grid->addWidget(BtnNaveg, 0, 4);
    Edit1 = makeEdit(QStringLiteral("Edit1"), body(), 6);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    Edit1->setMaximumWidth(70);
    BtnSessao = makeButton(QStringLiteral("BtnSessao"), QStringLiteral("Consulta Sessão"), body());
    BtnSessaoFiscal = makeButton(QStringLiteral("BtnSessaoFiscal"), QStringLiteral("Consulta Sessão Fiscal"), body());
    grid->addWidget(makeBuddyLabel(QStringLiteral("Sessão:"), Edit1, body()), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(BtnSessao, 1, 2);
    auto* fiscal = new QLabel(QStringLiteral("Sessão Fiscal:"), body());
    fiscal->setBuddy(BtnSessaoFiscal);
    grid->addWidget(fiscal, 1, 3);
    grid->addWidget(BtnSessaoFiscal, 1, 4);
    column->addLayout(grid);

    onClick(BtnTesteAtivacao, [this] { BtnTesteAtivacaoClick(); });
    onClick(BtnTesteProducao, [this] { BtnTesteProducaoClick(); });
    onClick(BtnNaveg, [this] { BtnNavegClick(); });
    onClick(BtnSessao, [this] { BtnSessaoClick(); });
    onClick(BtnSessaoFiscal, [this] { BtnSessaoFiscalClick(); });
}

void TestsPage::open()
{
    setCaption(QString());
    MemoCFe->clear();
    BtnNaveg->setEnabled(false);
    ctx.showStatus(QByteArray());
}

bool TestsPage::gravaCFe(const QByteArray& bytes)
{
    QString reason;
    if (writeWholeFile(ctx.file(kCFeXml), bytes, &reason, WhenNoNewFile::WriteInPlace))
        return true;
    // The user believes the document is kept: say that it is not.
    ctx.message(QStringLiteral("Não foi possível gravar o arquivo \"CFe.xml\".\n") + reason);
    return false;
}

void TestsPage::addMemoLines(const QStringList& lines)
{
    for (const QString& line : lines)
        MemoCFe->appendPlainText(line);
}

void TestsPage::BtnTesteAtivacaoClick()
{
    testeFimAFim(VendaTeste::Ativacao);
}

void TestsPage::BtnTesteProducaoClick()
{
    testeFimAFim(VendaTeste::Producao);
}

bool TestsPage::dadosDoTeste(VendaTeste variante, DadosVendaTeste& dados)
{
    dados.cnpjContribuinte = trimBlanks(FFimAFim.EdtCNPJContrib2->value());
    if (variante == VendaTeste::Producao) {
        dados.ie = trimBlanks(FFimAFim.EdtIEContrib->value());
        dados.cnpjSoftwareHouse = trimBlanks(FFimAFim.EdtCNPJSw->value());
        dados.assinatura = trimBlanks(FFimAFim.EdtAssinatura->text());
    }
    if (const std::optional<QString> refusal = testDataRefusal(variante, dados)) {
        ctx.message(*refusal);
        return false;
    }
    if (variante == VendaTeste::Ativacao || !FFimAFim.arquivoEscolhido())
        return true;
    const std::optional<QString> lida = LeAssinatura(dados.assinatura, ctx.ui, ctx.appTitle);
    if (!lida)
        return false;
    dados.assinatura = trimBlanks(*lida);
    return true;
}

void TestsPage::testeFimAFim(VendaTeste variante)
{
    const bool producao = variante == VendaTeste::Producao;
    MemoCFe->clear();
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    if (!typed)
        return;
    const std::optional<QString> codigo = ctx.checkedCode(*typed);
    if (!codigo)
        return;
    setCaption(producao ? QStringLiteral("FIM-A-FIM PRODUÇÃO") : QStringLiteral("FIM-A-FIM ATIVAÇÃO"));
    // The activation test takes only the taxpayer's CNPJ.
    for (QWidget* w : std::initializer_list<QWidget*>{FFimAFim.EdtCNPJSw, FFimAFim.EdtIEContrib, FFimAFim.rgAssinatura,
                                                      FFimAFim.EdtAssinatura, FFimAFim.Button3})
        w->setEnabled(producao);
    ctx.cds.Open();
    ctx.ui.showModal(FFimAFim);
    if (!FFimAFim.confirmed())
        return;

    DadosVendaTeste dados;
    if (!dadosDoTeste(variante, dados))
        return;
    const QByteArray code = ansi(*codigo);
    const QByteArray venda = ansi(geravendateste(variante, dados));

    CallOptions options;
    options.showSefaz = false; // shown between the message and the document
    ctx.calls.run<SatFunction::TesteFimAFim>(
            [&](auto fn, int sessao) {
            return fn(sessao, const_cast<char*>(code.constData()), const_cast<char*>(venda.constData()));
        },
        [&](const AnswerFields& campos) {
            const QString arquivo = ctx.file(kCFeXml);
            if (campos[1] != "09000") {
                if (QFileInfo::exists(arquivo))
                    QFile::remove(arquivo);
                ctx.calls.commonMessage(campos);
                ctx.calls.sefazMessage(campos);
                return;
            }
            ctx.calls.commonMessage(campos);
            ctx.calls.sefazMessage(campos);
            const QStringList cfe = linhas(fromUtf8(QByteArray::fromBase64(campos[5])));
            const QString texto = comCrLf(cfe);
            MemoCFe->appendPlainText(kRegua);
            try {
                addMemoLines(linhas(FormatXMLString(texto)));
            } catch (const XMLFormatError&) {
                // Not XML after all: the user still sees what the device sent.
                addMemoLines(cfe);
            }
            MemoCFe->appendPlainText(kRegua);
            // In the encoding the CF-e declares (UTF-8), so that the browser reads it as XML
            // and no character outside the 8-bit code page is lost.
            if (!gravaCFe(texto.toUtf8()))
                return;
            BtnNaveg->setEnabled(true);
        },
        options);
}

void TestsPage::BtnNavegClick()
{
    const QString arquivo = ctx.file(kCFeXml);
    if (QFileInfo::exists(arquivo) && !MemoCFe->toPlainText().isEmpty())
        ctx.ui.openUrl(this, arquivo);
}

void TestsPage::BtnSessaoClick()
{
    consultaSessao(false);
}

void TestsPage::BtnSessaoFiscalClick()
{
    consultaSessao(true);
}

void TestsPage::consultaSessao(bool fiscal)
{
    MemoCFe->clear();
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    if (!typed)
        return;
    setCaption(fiscal ? QStringLiteral("CONSULTAR ÚLTIMA SESSÃO FISCAL") : QStringLiteral("CONSULTAR NÚMERO DE SESSÃO"));
    const std::optional<QString> codigo = ctx.checkedCode(*typed);
    if (!codigo)
        return;
    int consultada = 0;
    if (!fiscal) {
        const std::optional<int> numero = sessionToQuery(Edit1->text());
        if (!numero) {
            ctx.message(kSessaoInvalida);
            return;
        }
        consultada = *numero;
    }
    const QByteArray code = ansi(*codigo);

    CallOptions options;
    options.showSefaz = false;
    const auto reaction = [&](const AnswerFields& campos) {
        if (answeredAboutQuery(campos, ctx.lastCall.sessionNumber)) {
            ctx.calls.commonMessage(campos);
            return;
        }
        MemoCFe->appendPlainText(kRegua);
        addMemoLines(linhas(fromUtf8(ctx.lastCall.answer), true));
        // What goes to CFe.xml: the answer's fields, or the lines of the CF-e of a sale.
        QList<QByteArray> arquivo = campos.items;
        if (campos[1] == "06000") {
            const QByteArray sessao = campos[0];
            const QByteArray chave = campos[8];
            arquivo = linhasCFeDaVenda(ctx.lastCall.answer);
            QStringList memo{kRegua, QStringLiteral("Sessão: ") + fromUtf8(sessao),
                             QStringLiteral("Chave: ") + fromUtf8(chave), kRegua};
            for (const QByteArray& linha : arquivo)
                memo.append(fromUtf8(linha));
            memo.append(kRegua);
            addMemoLines(memo);
        }
        gravaCFe(comCrLf(arquivo));
    };
    if (fiscal)
        ctx.calls.run<SatFunction::ConsultarUltimaSessaoFiscal>(
            [&](auto fn, int sessao) {
                return fn(sessao, const_cast<char*>(code.constData()));
            },
            reaction, options);
    else
        ctx.calls.run<SatFunction::ConsultarNumeroSessao>(
            [&](auto fn, int sessao) {
                return fn(sessao, const_cast<char*>(code.constData()), consultada);
            },
            reaction, options);
}
