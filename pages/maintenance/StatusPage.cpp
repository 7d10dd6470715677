#include "StatusPage.h"

#include "CallSequence.h"
#include "SatLibrary.h"
#include "StatusListing.h"
#include "Text.h"
#include "CodePromptDialog.h"
#include "Controls.h"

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
    BtnStatus = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    BtnStatus->setDefault(true);
    BtnStatus->hide();
    MemoStatus = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(MemoStatus, 1);
    // Hidden, as it always was: it asks with the code the prompt last gave.
    onClick(BtnStatus, [this] { BtnStatusClick(ctx.codePrompt.confirmedCode().value_or(QString())); });
}

void StatusPage::open()
{
    BitBtnStatusClick();
}

void StatusPage::BitBtnStatusClick()
{
    MemoStatus->clear();
    ctx.showStatus(QByteArray());
    const std::optional<QString> typed = ctx.codePrompt.ask(ctx.ui);
    // The page shows even when the prompt was closed without "Validar".
    ctx.showPage(this);
    if (typed)
        BtnStatusClick(*typed);
}

void StatusPage::BtnStatusClick(const QString& typed)
{
    const std::optional<QString> codigo = ctx.checkedCode(typed);
    if (!codigo)
        return;
    const QByteArray code = ansi(*codigo);
    ctx.calls.run<SatFunction::ConsultarStatusOperacional>(
            [&](auto fn, int sessao) {
            return fn(sessao, const_cast<char*>(code.constData()));
        },
        [&](const AnswerFields& campos) {
            if (campos[1] != "10000") {
                ctx.calls.commonMessage(campos);
                return;
            }
            listStatus(campos);
        });
}

void StatusPage::listStatus(const AnswerFields& campos)
{
    QStringList lines{QStringLiteral(" ")};
    // A value that cannot be shown ends the listing; the lines before it stay.
    auto show = [&] { MemoStatus->setPlainText(lines.join(QLatin1Char('\n'))); };
    try {
        for (int i = StatusCampo::Primeiro; i < campos.count(); ++i)
            lines << linhaStatus(i, campos[i]);
    } catch (...) {
        show();
        throw;
    }
    show();
}
