/*
 * Shows the device's operational status as text lines in a memo. open() leads to
 * askCodeAndRequest(), which clears the old listing, prompts for the activation code and shows the
 * page. A confirmed code goes on to requestStatus(), which checks it and calls the library, and
 * listStatus() fills the memo from a good answer.
 */
#include "pages/maintenance/StatusPage.h"

#include "widgets/CallSequence.h"
#include "satlib/SatLibrary.h"
#include "device/StatusListing.h"
#include "device/Text.h"
#include "widgets/CodePromptDialog.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

StatusPage::StatusPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabStatus"), QStringLiteral("STATUS OPERACIONAL"), {}, parent)
{
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    requestStatusButton = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    requestStatusButton->setDefault(true);
    requestStatusButton->hide();
    statusMemo = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(statusMemo, 1);
    // Hidden, as it always was: it asks with the code the prompt last gave.
    onClick(requestStatusButton, [this] { requestStatus(ctx.codePrompt.confirmedCode().value_or(QString())); });
}

void StatusPage::open()
{
    askCodeAndRequest();
}

void StatusPage::askCodeAndRequest()
{
    // Cleared before the prompt opens, so that closing it leaves an empty page and not the listing
    // of an earlier request.
    statusMemo->clear();
    ctx.showStatus(QByteArray());
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    // The page shows even when the prompt was closed without "Validar".
    ctx.showPage(this);
    if (typed)
        requestStatus(*typed);
}

// Returns without a call when checkedCode rejects the text. Only an answer whose field 1 is
// "10000" is listed; with another code the common message appears and the memo is left as it was.
void StatusPage::requestStatus(const QString& typed)
{
    const std::optional<QString> validCode = ctx.checkedCode(typed);
    if (!validCode)
        return;
    const QByteArray code = ansi(*validCode);
    ctx.calls.run<SatFunction::ConsultarStatusOperacional>(
            [&](auto fn, int session) {
            return fn(session, const_cast<char*>(code.constData()));
        },
        [&](const AnswerFields& fields) {
            if (fields[1] != "10000") {
                ctx.calls.commonMessage(fields);
                return;
            }
            listStatus(fields);
        });
}

void StatusPage::listStatus(const AnswerFields& fields)
{
    // A value that cannot be shown ends the listing; the lines before it stay.
    QString unreadable;
    // The listing starts with a line holding one space, so two status lines make three lines in
    // the memo.
    const QStringList lines = QStringList{QStringLiteral(" ")} + statusLines(fields, &unreadable);
    statusMemo->setPlainText(lines.join(QLatin1Char('\n')));
}
