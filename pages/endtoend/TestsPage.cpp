/*
 * Runs the end-to-end tests and the session queries, and shows their answers in a memo. The button
 * handlers lead to two shared routines: runEndToEndTest() for activation and production, and
 * querySession() for a numbered or the last fiscal session. Both ask for the activation code
 * first, call the device through ctx.calls and handle the answer in a callback. They share the
 * memo and the file CFe.xml: a result is written there, and openInBrowser() opens it. The data
 * dialog belongs to the caller and must outlive the page.
 */
#include "pages/endtoend/TestsPage.h"

#include "widgets/CallSequence.h"
#include "device/Cnpj.h"
#include "device/XmlFormatter.h"
#include "device/TestSale.h"
#include "widgets/SignatureFile.h"
#include "platform/ModalInteraction.h"
#include "store/ParameterStore.h"
#include "satlib/SatLibrary.h"
#include "widgets/LastCall.h"
#include "device/StoredSale.h"
#include "device/Text.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/CodePromptDialog.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"
#include "platform/WholeFile.h"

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

const QString kRulerLine(54, QLatin1Char('-'));
// One name for writing, deleting and opening, so that these steps all concern the same file.
const QString kCFeXml = QStringLiteral("CFe.xml");

} // namespace

TestsPage::TestsPage(const PageContext& context, EndToEndDataDialog& dialog, QWidget* parent)
    : Page(context, QStringLiteral("TabTeste"), QString(), {}, parent), endToEndDataDialog(dialog)
{
    header()->setObjectName(QStringLiteral("Panel4"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 4);
    resultMemo = makeMemo(QStringLiteral("MemoCFe"), 13, body());
    resultMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resultMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its height is fixed when the page is prepared; room to spare stays below it.
    column->addWidget(resultMemo, 1, Qt::AlignTop);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 0);
    activationTestButton = makeButton(QStringLiteral("BtnTesteAtivacao"), QStringLiteral("FimAFim Ativação"), body());
    productionTestButton = makeButton(QStringLiteral("BtnTesteProducao"), QStringLiteral("FimAFim Produção"), body());
    openInBrowserButton = makeButton(QStringLiteral("BtnNaveg"), QStringLiteral("Abrir no Navegador"), body());
    grid->addWidget(activationTestButton, 0, 0, 1, 2);
    grid->addWidget(productionTestButton, 0, 2, 1, 2);
    grid->addWidget(openInBrowserButton, 0, 4);
    sessionNumberEdit = makeEdit(QStringLiteral("Edit1"), body(), 6);
    sessionNumberEdit->setAlignment(Qt::AlignCenter);
    // Lets through an empty field or up to six digits. The empty case is left to sessionToQuery(),
    // which is asked when the query starts.
    sessionNumberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), sessionNumberEdit));
    sessionNumberEdit->setMaximumWidth(70);
    querySessionButton = makeButton(QStringLiteral("BtnSessao"), QStringLiteral("Consulta Sessão"), body());
    queryFiscalSessionButton = makeButton(QStringLiteral("BtnSessaoFiscal"), QStringLiteral("Consulta Sessão Fiscal"), body());
    grid->addWidget(makeBuddyLabel(QStringLiteral("Sessão:"), sessionNumberEdit, body()), 1, 0);
    grid->addWidget(sessionNumberEdit, 1, 1);
    grid->addWidget(querySessionButton, 1, 2);
    auto* fiscal = new QLabel(QStringLiteral("Sessão Fiscal:"), body());
    fiscal->setBuddy(queryFiscalSessionButton);
    grid->addWidget(fiscal, 1, 3);
    grid->addWidget(queryFiscalSessionButton, 1, 4);
    column->addLayout(grid);

    onClick(activationTestButton, [this] { runActivationTest(); });
    onClick(productionTestButton, [this] { runProductionTest(); });
    onClick(openInBrowserButton, [this] { openInBrowser(); });
    onClick(querySessionButton, [this] { querySessionNumber(); });
    onClick(queryFiscalSessionButton, [this] { queryLastFiscalSession(); });

    // A page built after a call shows that call's number.
    showSessionNumber(ctx.lastCall.sessionNumber);
}

void TestsPage::prepare()
{
    resultMemo->setFixedHeight(305);
}

void TestsPage::showSessionNumber(const QString& number)
{
    sessionNumberEdit->setText(number);
}

void TestsPage::open()
{
    setCaption(QString());
    resultMemo->clear();
    // With the memo emptied there is no document on show. Only a test whose document was written
    // to disk enables the button again.
    openInBrowserButton->setEnabled(false);
    ctx.showStatus(QByteArray());
}

// Returns false after telling the user why, so callers need no message of their own. The test uses
// the result to decide on the browser button; the query ignores it.
bool TestsPage::writeCfeFile(const QByteArray& bytes)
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
        resultMemo->appendPlainText(line);
}

void TestsPage::runActivationTest()
{
    runEndToEndTest(TestSaleKind::Activation);
}

void TestsPage::runProductionTest()
{
    runEndToEndTest(TestSaleKind::Production);
}

// Fills testData from the dialog's fields and returns false when the test must not go on. For the
// activation variant only the taxpayer's CNPJ is copied and the other members keep their initial
// values.
bool TestsPage::readTestData(TestSaleKind variant, TestSaleData& testData)
{
    testData.taxpayerCnpj = trimBlanks(endToEndDataDialog.taxpayerCnpjEdit->value());
    if (variant == TestSaleKind::Production) {
        testData.ie = trimBlanks(endToEndDataDialog.taxpayerIeEdit->value());
        testData.cnpjSoftwareHouse = trimBlanks(endToEndDataDialog.softwareHouseCnpjEdit->value());
        testData.signature = trimBlanks(endToEndDataDialog.signature->edit->text());
    }
    // In file mode testData.signature still holds the path at this point, so the check sees the
    // path. The content takes its place further down.
    if (const std::optional<QString> refusal = testDataRefusal(variant, testData)) {
        ctx.message(*refusal);
        return false;
    }
    // Activation sends no signature and typed text is already complete, so only a production test
    // in file mode goes on to read a file.
    if (variant == TestSaleKind::Activation || !endToEndDataDialog.signature->fromFile())
        return true;
    const std::optional<QString> fileSignature = loadSignature(testData.signature, ctx.ui, ctx.appTitle);
    if (!fileSignature)
        return false;
    testData.signature = trimBlanks(*fileSignature);
    return true;
}

// Goes through code, dialog, data and call in that order, and any step that fails or is cancelled
// ends the run. Caption, enabled fields and test document depend on the variant; the rest is
// common to both.
void TestsPage::runEndToEndTest(TestSaleKind variant)
{
    const bool production = variant == TestSaleKind::Production;
    // Cleared before the prompt, so a cancelled run leaves an empty memo, and openInBrowser() does
    // nothing while the memo is empty.
    resultMemo->clear();
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    if (!typed)
        return;
    const std::optional<QString> validCode = ctx.checkedCode(*typed);
    if (!validCode)
        return;
    setCaption(production ? QStringLiteral("FIM-A-FIM PRODUÇÃO") : QStringLiteral("FIM-A-FIM ATIVAÇÃO"));
    // The activation test takes only the taxpayer's CNPJ.
    for (QWidget* w : std::initializer_list<QWidget*>{endToEndDataDialog.softwareHouseCnpjEdit, endToEndDataDialog.taxpayerIeEdit, endToEndDataDialog.signature->modeGroup,
                                                      endToEndDataDialog.signature->edit, endToEndDataDialog.signature->browseButton})
        w->setEnabled(production);
    // Has to come before the dialog is shown: the dialog copies the stored values only if it finds
    // the store open.
    ctx.store.open();
    ctx.ui.showModal(endToEndDataDialog);
    if (!endToEndDataDialog.confirmed())
        return;

    TestSaleData testData;
    if (!readTestData(variant, testData))
        return;
    // Both arrays stay alive in this frame while the library works on pointers into them.
    const QByteArray code = ansi(*validCode);
    const QByteArray sale = ansi(testSaleXml(variant, testData));

    CallOptions options;
    options.showSefaz = false; // shown between the message and the document
    ctx.calls.run<SatFunction::TesteFimAFim>(
            [&](auto fn, int session) {
            return fn(session, const_cast<char*>(code.constData()), const_cast<char*>(sale.constData()));
        },
        [&](const AnswerFields& fields) {
            const QString cfeFile = ctx.file(kCFeXml);
            // Any result other than "09000" counts as a failure. The CFe.xml of an earlier run is
            // then deleted, so that the browser button cannot open a document that does not belong
            // to this test.
            if (fields[1] != "09000") {
                if (QFileInfo::exists(cfeFile))
                    QFile::remove(cfeFile);
                ctx.calls.commonMessage(fields);
                ctx.calls.sefazMessage(fields);
                return;
            }
            ctx.calls.commonMessage(fields);
            ctx.calls.sefazMessage(fields);
            // The sixth field carries the document in Base64. It is decoded to bytes, read as
            // UTF-8 and split into lines, which are then joined with CR LF for the formatter and
            // the file.
            const QStringList cfe = splitLines(fromUtf8(QByteArray::fromBase64(fields[5])));
            const QString cfeText = withCrLf(cfe);
            resultMemo->appendPlainText(kRulerLine);
            try {
                // formatXml() finishes before the first line is added, so if it throws, the memo
                // holds only the ruler and the raw lines follow without a half-written copy. The
                // file gets the unformatted text in either case.
                addMemoLines(splitLines(formatXml(cfeText)));
            } catch (const XMLFormatError&) {
                // Not XML after all: the user still sees what the device sent.
                addMemoLines(cfe);
            }
            resultMemo->appendPlainText(kRulerLine);
            // In the encoding the CF-e declares (UTF-8), so that the browser reads it as XML
            // and no character outside the 8-bit code page is lost.
            if (!writeCfeFile(cfeText.toUtf8()))
                return;
            // Reached only when the file was written, so the button does not offer a document that
            // is not on disk.
            openInBrowserButton->setEnabled(true);
        },
        options);
}

void TestsPage::openInBrowser()
{
    // The file may have been removed and the memo cleared since the button was enabled, so both
    // are checked at the moment of the click.
    const QString cfeFile = ctx.file(kCFeXml);
    if (QFileInfo::exists(cfeFile) && !resultMemo->toPlainText().isEmpty())
        ctx.ui.openUrl(this, cfeFile);
}

void TestsPage::querySessionNumber()
{
    querySession(false);
}

void TestsPage::queryLastFiscalSession()
{
    querySession(true);
}

// Serves both queries. The numbered one also needs a valid session number, which is checked only
// after the code has been accepted; the fiscal one takes no number.
void TestsPage::querySession(bool fiscal)
{
    resultMemo->clear();
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    if (!typed)
        return;
    setCaption(fiscal ? QStringLiteral("CONSULTAR ÚLTIMA SESSÃO FISCAL") : QStringLiteral("CONSULTAR NÚMERO DE SESSÃO"));
    const std::optional<QString> validCode = ctx.checkedCode(*typed);
    if (!validCode)
        return;
    // Stays 0 in the fiscal case, where the call does not use it.
    int queriedSession = 0;
    if (!fiscal) {
        const std::optional<int> number = sessionToQuery(sessionNumberEdit->text());
        if (!number) {
            ctx.message(kInvalidSessionMessage);
            return;
        }
        queriedSession = *number;
    }
    const QByteArray code = ansi(*validCode);

    CallOptions options;
    options.showSefaz = false;
    // One callback for both calls, so their answers are treated alike. It captures this frame by
    // reference and is therefore valid only until the method returns.
    const auto reaction = [&](const AnswerFields& fields) {
        // In this case only the common message appears; the memo stays empty and CFe.xml is left
        // as it was.
        if (answeredAboutQuery(fields, ctx.lastCall.sessionNumber)) {
            ctx.calls.commonMessage(fields);
            return;
        }
        resultMemo->appendPlainText(kRulerLine);
        // The memo shows the whole answer as received, not the split fields, so this part appears
        // for every result that gets this far.
        addMemoLines(splitLines(fromUtf8(ctx.lastCall.answer), true));
        // What goes to CFe.xml: the answer's fields, or the lines of the CF-e of a sale.
        QList<QByteArray> cfeFile = fields.items;
        // For "06000" the queried session was a sale: its CF-e lines replace the fields as the
        // file's content, and a second block with session, key and those lines is added to the
        // memo. For any other code the file gets the answer's fields, one per line.
        if (fields[1] == "06000") {
            const QByteArray session = fields[0];
            const QByteArray accessKey = fields[8];
            cfeFile = storedSaleCfeLines(ctx.lastCall.answer);
            QStringList memo{kRulerLine, QStringLiteral("Sessão: ") + fromUtf8(session),
                             QStringLiteral("Chave: ") + fromUtf8(accessKey), kRulerLine};
            for (const QByteArray& line : cfeFile)
                memo.append(fromUtf8(line));
            memo.append(kRulerLine);
            addMemoLines(memo);
        }
        // A failed write has already been reported by the method itself, and the browser button is
        // not changed here.
        writeCfeFile(withCrLf(cfeFile));
    };
    // The function is a template argument, fixed at compile time, and the two take different
    // parameters, so each needs its own call.
    if (fiscal)
        ctx.calls.run<SatFunction::ConsultarUltimaSessaoFiscal>(
            [&](auto fn, int session) {
                return fn(session, const_cast<char*>(code.constData()));
            },
            reaction, options);
    else
        ctx.calls.run<SatFunction::ConsultarNumeroSessao>(
            [&](auto fn, int session) {
                return fn(session, const_cast<char*>(code.constData()), queriedSession);
            },
            reaction, options);
}
