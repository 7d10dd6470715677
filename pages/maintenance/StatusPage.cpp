#include "StatusPage.h"

#include "CallSequence.h"
#include "SatLibrary.h"
#include "SharedState.h"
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
    EdtCodAtiv4 = makePasswordEdit(QStringLiteral("EdtCodAtiv4"), 0, b);
    makeBuddyLabel(QStringLiteral("Digite o Código de Ativação do S@T:"), EdtCodAtiv4, b)->hide();
    EdtCodAtiv4->hide();
    BtnStatus = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    BtnStatus->setDefault(true);
    BtnStatus->hide();
    MemoStatus = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(MemoStatus, 1);
    onClick(BtnStatus, [this] { BtnStatusClick(); });
}

void StatusPage::open()
{
    BitBtnStatusClick();
}

void StatusPage::BitBtnStatusClick()
{
    ctx.state.codigoValidado.clear();
    MemoStatus->clear();
    ctx.showStatus(QByteArray());
    const bool confirmado = ctx.codePrompt.ask(ctx.ui);
    // The page shows even when the prompt was closed without "Validar".
    ctx.showPage(this);
    if (confirmado)
        BtnStatusClick();
}

void StatusPage::BtnStatusClick()
{
    EdtCodAtiv4->setText(ctx.state.codigoValidado);
    const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv4);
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
