#include "SefazMessageDialog.h"

#include "AnswerFields.h"
#include "ModalInteraction.h"
#include "Text.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

SefazMessageDialog::SefazMessageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFMSefaz"));
    setWindowTitle(QStringLiteral("Brevant (Mensagem Sefaz)"));
    MemoSefaz = new QPlainTextEdit(this);
    MemoSefaz->setObjectName(QStringLiteral("MemoSefaz"));
    MemoSefaz->setReadOnly(true);
    MemoSefaz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoSefaz);
    resize(447, 129);
}

void MostraMSefaz(const AnswerFields& campos, SefazMessageDialog& dialog, ModalInteraction& ui)
{
    if (campos.count() < 2)
        return;
    const bool family130 = campos.items.at(1).startsWith("130");
    // After a four-digit extra code a message would otherwise be read as the code.
    const int codeField = family130 || campos.hasExtraCode() ? 4 : 3;
    if (campos.count() <= codeField || campos.items.at(codeField).isEmpty())
        return;
    const QByteArray message = campos.count() > codeField + 1 ? campos.items.at(codeField + 1) : QByteArray();
    dialog.MemoSefaz->clear();
    dialog.MemoSefaz->appendPlainText(QStringLiteral("Código: ") + fromUtf8(campos.items.at(codeField)));
    dialog.MemoSefaz->appendPlainText(QString());
    dialog.MemoSefaz->appendPlainText(fromUtf8(message));
    ui.showModal(dialog);
}
