/*
 * Asks the device to update its basic software, using the activation code typed on the page.
 * open() empties the code field, pageShown() moves the focus there, and a click on the button runs
 * updateSoftware(). That method checks the code, hands it to the library through ctx.calls and
 * shows the answer as a common message.
 */
#include "pages/maintenance/SoftwareUpdatePage.h"

#include "widgets/CallSequence.h"
#include "satlib/SatLibrary.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SoftwareUpdatePage::SoftwareUpdatePage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TavAtualizaSW"), QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"), afterActivationNotice(),
                parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    activationCodeEdit = makePasswordEdit(QStringLiteral("EdtCodAtiv7"), 0, b);
    activationCodeEdit->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), activationCodeEdit);
    updateButton = makeButton(QStringLiteral("BtnAtualizarSW"), QStringLiteral("Atualizar"), b);
    updateButton->setDefault(true);
    column->addWidget(updateButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    onClick(updateButton, [this] { updateSoftware(); });
}

void SoftwareUpdatePage::pageShown()
{
    focusCodeEdit();
}

void SoftwareUpdatePage::focusCodeEdit()
{
    activationCodeEdit->setFocus();
}

void SoftwareUpdatePage::open()
{
    activationCodeEdit->clear();
}

// Makes no library call when codeFrom yields no code. The field is emptied on either path, so
// another try needs the code typed again.
void SoftwareUpdatePage::updateSoftware()
{
    if (const std::optional<QString> validCode = ctx.codeFrom(activationCodeEdit)) {
        // A named local, because the library function takes a bare char pointer that is good only
        // while this byte array lives.
        const QByteArray code = ansi(*validCode);
        // The call lasts as long as the update; the device's code and message say how it went.
        ctx.calls.run<SatFunction::AtualizarSoftwareSAT>(
            [&](auto fn, int session) {
                return fn(session, const_cast<char*>(code.constData()));
            },
            [&](const AnswerFields& fields) { ctx.calls.commonMessage(fields); });
    }
    activationCodeEdit->clear();
}
