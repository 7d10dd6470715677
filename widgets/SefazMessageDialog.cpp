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
    const std::optional<SefazMessage> sefaz = sefazMessage(campos);
    if (!sefaz)
        return;
    dialog.MemoSefaz->clear();
    dialog.MemoSefaz->appendPlainText(QStringLiteral("Código: ") + fromUtf8(sefaz->code));
    dialog.MemoSefaz->appendPlainText(QString());
    dialog.MemoSefaz->appendPlainText(fromUtf8(sefaz->text));
    ui.showModal(dialog);
}
