#include "pages/maintenance/LogPage.h"

#include "widgets/CallSequence.h"
#include "device/LogView.h"
#include "platform/MemoryReuse.h"
#include "platform/ModalInteraction.h"
#include "satlib/SatLibrary.h"
#include "widgets/LastCall.h"
#include "widgets/CodePromptDialog.h"
#include "platform/WholeFile.h"
#include "widgets/Controls.h"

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
    extractButton = makeButton(QStringLiteral("BtnLogs"), QStringLiteral("Extrair Logs"), b);
    extractButton->setDefault(true);
    extractButton->hide();
    logMemo = makeMemo(QStringLiteral("MemoLogs"), 13, b);
    logMemo->setUndoRedoEnabled(false);
    logMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(logMemo, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    saveAsEdit = makeEdit(QStringLiteral("EdtLogs"), b);
    browseButton = makeButton(QStringLiteral("BtnLog1"), QStringLiteral("..."), b);
    browseButton->setFixedWidth(28);
    saveButton = makeButton(QStringLiteral("BtnLog2"), QStringLiteral("Salvar"), b);
    row->addWidget(makeBuddyLabel(QStringLiteral("Salvar em:"), saveAsEdit, b));
    row->addWidget(saveAsEdit, 1);
    row->addWidget(browseButton);
    row->addWidget(saveButton);
    column->addLayout(row);
    // Hidden, as it always was: it extracts with the code the prompt last gave.
    onClick(extractButton, [this] { extractLog(ctx.codePrompt.confirmedCode().value_or(QString())); });
    onClick(browseButton, [this] { chooseSaveFile(); });
    onClick(saveButton, [this] { saveLog(); });
}

void LogPage::openWholeLog()
{
    openInMode(WholeLog, QStringLiteral("EXTRAÇÃO DOS LOGS"));
}

void LogPage::openSuperLog()
{
    openInMode(SuperLog, QStringLiteral("SuperLog VORLA"));
}

void LogPage::openInMode(Mode mode, const QString& title)
{
    // The old log's memory serves the new one; what is free once it shows goes back to the system.
    const KeepFreedMemory reuse;
    clearLog();
    ctx.showStatus(QByteArray());
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    // The page shows, in its mode, even when the prompt was closed without "Validar".
    ctx.showPage(this);
    mode_ = mode;
    setCaption(title);
    if (typed)
        extractLog(*typed);
}

void LogPage::clearLog()
{
    logMemo->clear();
    fileToSave_.clear();
    fileInMemo_ = false;
}

QByteArray LogPage::fileToSave() const
{
    if (!fileInMemo_)
        return fileToSave_;
    // The memo's text and the file are built once more for the save, and given back after it.
    const KeepFreedMemory reuse;
    reuse.useLargePagesFor(qsizetype(logMemo->document()->characterCount()) * 3);
    return logFileFromMemo(logMemo->document()->toRawText());
}

void LogPage::extractLog(const QString& typed)
{
    const std::optional<QString> validCode = ctx.checkedCode(typed);
    if (!validCode)
        return;
    const KeepFreedMemory reuse; // the log's buffers serve each other while it is built
    clearLog();
    const QByteArray code = ansi(*validCode);
    ctx.calls.run<SatFunction::ExtrairLogs>(
            [&](auto fn, int session) { return fn(session, const_cast<char*>(code.constData())); },
        [&](const AnswerFields& fields) {
            if (fields[1] != "15000") {
                ctx.calls.commonMessage(fields);
                return;
            }
            showLog(fields, reuse);
        });
}

void LogPage::showLog(const AnswerFields& fields, const KeepFreedMemory& reuse)
{
    LogView view;
    {
        // The decoded log goes before the memo fills: a log of megabytes is in memory enough times.
        const LogPieces log(fields[5]);
        const SuperLogBlock block = mode_ == SuperLog ? findSuperLog(log) : SuperLogBlock();
        reuse.useLargePagesFor(memoryToShow(mode_ == SuperLog ? logBytes(log, block) : logBytes(log)));
        view = mode_ == SuperLog ? superLog(log, block) : wholeLog(log);
    }
    fileInMemo_ = memoHoldsTheFile(view);
    if (!fileInMemo_)
        fileToSave_ = logFile(view);
    // The memo is filled in one go: line by line, a log of several megabytes takes many times
    // as long. Through its document, which skips the memo's pass that sets the default format
    // on every line again (a fifth of the time).
    logMemo->document()->setPlainText(view.shown);
    logMemo->moveCursor(QTextCursor::End);
    logMemo->ensureCursorVisible();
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

void LogPage::chooseSaveFile()
{
    const QString chosen = ctx.ui.saveFileName(this, QString());
    if (chosen.isEmpty())
        return;
    saveAsEdit->clear();
    saveAsEdit->setText(chosen);
}

void LogPage::saveLog()
{
    // Not trimmed: a name of blanks is a name.
    const QString path = saveAsEdit->text();
    if (path.isEmpty()) {
        ctx.message(QStringLiteral("O nome do arquivo não foi especificado"));
        browseButton->setFocus();
        return;
    }
    if (!writeWholeFile(path, fileToSave(), nullptr, WhenNoNewFile::WriteInPlace)) {
        ctx.message(QStringLiteral("Erro ao tentar salvar o arquivo: ") + path);
        return;
    }
    ctx.message(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
}
