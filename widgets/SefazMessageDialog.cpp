/*
 * Shows a code and its message text in a read-only memo that fills the dialog. showSefazMessage
 * picks the two out of the answer's fields, rewrites the memo and runs the dialog through the
 * ModalInteraction it is given. Without such a message it returns early, leaving the dialog as it
 * was.
 */
#include "widgets/SefazMessageDialog.h"

#include "device/AnswerFields.h"
#include "platform/ModalInteraction.h"
#include "device/Text.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

SefazMessageDialog::SefazMessageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFMSefaz"));
    setWindowTitle(QStringLiteral("Brevant (Mensagem Sefaz)"));
    messageMemo = new QPlainTextEdit(this);
    messageMemo->setObjectName(QStringLiteral("MemoSefaz"));
    messageMemo->setReadOnly(true);
    messageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(messageMemo);
    resize(447, 129);
}

void showSefazMessage(const AnswerFields& fields, SefazMessageDialog& dialog, ModalInteraction& ui)
{
    const std::optional<SefazMessage> sefaz = sefazMessage(fields);
    if (!sefaz)
        return;
    // The dialog is reused, so the previous message would otherwise stay above the new one.
    dialog.messageMemo->clear();
    dialog.messageMemo->appendPlainText(QStringLiteral("Código: ") + fromUtf8(sefaz->code));
    // An empty paragraph sets the text apart: code 999 gives "Código: 999", a blank line, then the
    // message.
    dialog.messageMemo->appendPlainText(QString());
    dialog.messageMemo->appendPlainText(fromUtf8(sefaz->text));
    ui.showModal(dialog);
}
