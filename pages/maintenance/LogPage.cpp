#include "LogPage.h"

#include "CallSequence.h"
#include "LogView.h"
#include "MemoryReuse.h"
#include "ModalInteraction.h"
#include "SatLibrary.h"
#include "LastCall.h"
#include "CodePromptDialog.h"
#include "WholeFile.h"
#include "Controls.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

namespace {

// Memory that showing `bytes` of the log takes, per byte: the memo's text (2, UTF-16) and the
// one it is built from (2), the file to save where it is kept (1), the memo's lines (about 1.5
// at the log's line lengths), and one more copy of the text (2) that the accessibility bridge
// takes of what was added, when it runs.
qsizetype memoryToShow(qsizetype bytes)
{
    const double perByte = 6.5 + (QAccessible::isActive() ? 2 : 0);
    return qsizetype(double(bytes) * perByte);
}

} // namespace

LogPage::LogPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabLog"), QStringLiteral("EXTRAÇÃO DOS LOGS"), {}, parent)
{
    header()->setObjectName(QStringLiteral("Panel11"));
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 4);
    BtnLogs = makeButton(QStringLiteral("BtnLogs"), QStringLiteral("Extrair Logs"), b);
    BtnLogs->setDefault(true);
    BtnLogs->hide();
    MemoLogs = makeMemo(QStringLiteral("MemoLogs"), 13, b);
    MemoLogs->setUndoRedoEnabled(false);
    MemoLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(MemoLogs, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    EdtLogs = makeEdit(QStringLiteral("EdtLogs"), b);
    BtnLog1 = makeButton(QStringLiteral("BtnLog1"), QStringLiteral("..."), b);
    BtnLog1->setFixedWidth(28);
    BtnLog2 = makeButton(QStringLiteral("BtnLog2"), QStringLiteral("Salvar"), b);
    row->addWidget(makeBuddyLabel(QStringLiteral("Salvar em:"), EdtLogs, b));
    row->addWidget(EdtLogs, 1);
    row->addWidget(BtnLog1);
    row->addWidget(BtnLog2);
    column->addLayout(row);
    // Hidden, as it always was: it extracts with the code the prompt last gave.
    onClick(BtnLogs, [this] { BtnLogsClick(ctx.codePrompt.confirmedCode().value_or(QString())); });
    onClick(BtnLog1, [this] { BtnLog1Click(); });
    onClick(BtnLog2, [this] { BtnLog2Click(); });
}

void LogPage::BitLogsClick()
{
    abrir(LogCompleto, QStringLiteral("EXTRAÇÃO DOS LOGS"));
}

void LogPage::BitSuperLogClick()
{
    abrir(SuperLog, QStringLiteral("SuperLog VORLA"));
}

void LogPage::abrir(Modo modo, const QString& titulo)
{
    // The old log's memory serves the new one; what is free once it shows goes back to the system.
    const KeepFreedMemory reuse;
    limpaMemo();
    ctx.showStatus(QByteArray());
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    // The page shows, in its mode, even when the prompt was closed without "Validar".
    ctx.showPage(this);
    modo_ = modo;
    setCaption(titulo);
    if (typed)
        BtnLogsClick(*typed);
}

void LogPage::limpaMemo()
{
    MemoLogs->clear();
    arquivo_.clear();
    arquivoNoMemo_ = false;
}

QByteArray LogPage::arquivo() const
{
    if (!arquivoNoMemo_)
        return arquivo_;
    // The memo's text and the file are built once more for the save, and given back after it.
    const KeepFreedMemory reuse;
    reuse.useLargePagesFor(qsizetype(MemoLogs->document()->characterCount()) * 3);
    return logFileFromMemo(MemoLogs->document()->toRawText());
}

void LogPage::BtnLogsClick(const QString& typed)
{
    const std::optional<QString> codigo = ctx.checkedCode(typed);
    if (!codigo)
        return;
    const KeepFreedMemory reuse; // the log's buffers serve each other while it is built
    limpaMemo();
    const QByteArray code = ansi(*codigo);
    ctx.calls.run<SatFunction::ExtrairLogs>(
            [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(code.constData())); },
        [&](const AnswerFields& campos) {
            if (campos[1] != "15000") {
                ctx.calls.commonMessage(campos);
                return;
            }
            mostraLog(campos, reuse);
        });
}

void LogPage::mostraLog(const AnswerFields& campos, const KeepFreedMemory& reuse)
{
    LogView view;
    {
        // The decoded log goes before the memo fills: a log of megabytes is in memory enough times.
        const LogPieces log(campos[5]);
        const SuperLogBlock block = modo_ == SuperLog ? findSuperLog(log) : SuperLogBlock();
        reuse.useLargePagesFor(memoryToShow(modo_ == SuperLog ? logBytes(log, block) : logBytes(log)));
        view = modo_ == SuperLog ? superLog(log, block) : wholeLog(log);
    }
    arquivoNoMemo_ = memoHoldsTheFile(view);
    if (!arquivoNoMemo_)
        arquivo_ = logFile(view);
    // The memo is filled in one go: line by line, a log of several megabytes takes many times
    // as long. Through its document, which skips the memo's pass that sets the default format
    // on every line again (a fifth of the time).
    MemoLogs->document()->setPlainText(view.shown);
    MemoLogs->moveCursor(QTextCursor::End);
    MemoLogs->ensureCursorVisible();
    // The log lives on in the memo and in the file to save: the last answer keeps its fields up
    // to the log, not one more copy of megabytes for as long as the program runs.
    QByteArray& answer = ctx.lastCall.answer;
    qsizetype end = -1;
    for (int field = 0; field < 5; ++field) {
        end = answer.indexOf('|', end + 1);
        if (end < 0)
            return;
    }
    answer = answer.first(end + 1);
}

void LogPage::BtnLog1Click()
{
    const QString escolhido = ctx.ui.saveFileName(this, QString());
    if (escolhido.isEmpty())
        return;
    EdtLogs->clear();
    EdtLogs->setText(escolhido);
}

void LogPage::BtnLog2Click()
{
    // Not trimmed: a name of blanks is a name.
    const QString caminho = EdtLogs->text();
    if (caminho.isEmpty()) {
        ctx.message(QStringLiteral("O nome do arquivo não foi especificado"));
        BtnLog1->setFocus();
        return;
    }
    if (!writeWholeFile(caminho, arquivo(), nullptr, WhenNoNewFile::WriteInPlace)) {
        ctx.message(QStringLiteral("Erro ao tentar salvar o arquivo: ") + caminho);
        return;
    }
    ctx.message(QStringLiteral("Arquivo ") + caminho + QStringLiteral(" salvo com sucesso"));
}
