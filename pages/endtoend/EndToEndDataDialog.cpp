#include "EndToEndDataDialog.h"

#include "Fonts.h"
#include "ModalInteraction.h"
#include "PageFrame.h"
#include "ParameterStore.h"
#include "Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

EndToEndDataDialog::EndToEndDataDialog(ParameterStore& cds, ModalInteraction& ui, QWidget* parent)
    : CloseBoxDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                 | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                 | Qt::WindowStaysOnTopHint),
      cds_(cds), ui_(ui)
{
    setObjectName(QStringLiteral("TFFimAFim"));
    setWindowTitle(QStringLiteral("SAT - VORLA (Testes FimAFim)"));
    setModal(true);
    setFont(tahomaFont(11));
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // silver
    setPalette(bg);
    setFixedSize(368, 286);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(3);
    EdtCNPJContrib2 = makeCnpjEdit(QStringLiteral("EdtCNPJContrib2"), this);
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), EdtCNPJContrib2);
    EdtIEContrib = makeIeEdit(QStringLiteral("EdtIEContrib"), this);
    addLabelled(column, QStringLiteral("IE do Contribuinte:"), EdtIEContrib);
    EdtCNPJSw = makeCnpjEdit(QStringLiteral("EdtCNPJSw"), this);
    addLabelled(column, QStringLiteral("CNPJ Software House:"), EdtCNPJSw);
    column->addWidget(new QLabel(QStringLiteral("Assinatura do Aplicativo Comercial:"), this));
    rgAssinatura = makeRadioGroup(QStringLiteral("rgAssinatura"), QStringLiteral("Forma de envio:"),
                                  {QStringLiteral("Texto"), QStringLiteral("Arquivo")}, true, this,
                                  &rgAssinaturaItems);
    rgAssinaturaItems->button(0)->setChecked(true);
    column->addWidget(rgAssinatura);
    EdtAssinatura = makeEdit(QStringLiteral("EdtAssinatura"), this, 344);
    lblAssinatura = makeBuddyLabel(QStringLiteral("Texto:"), EdtAssinatura, this);
    column->addWidget(lblAssinatura);
    Button3 = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), this);
    Button3->setFixedWidth(28);
    Button3->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(EdtAssinatura, 1);
    row->addWidget(Button3);
    column->addLayout(row);
    BtnOk = makeButton(QStringLiteral("BtnOk"), QStringLiteral("Ok"), this);
    BtnOk->setDefault(true);
    BtnOk->setAutoDefault(true);
    column->addStretch(1);
    column->addWidget(BtnOk, 0, Qt::AlignRight);

    QWidget* order[] = {EdtCNPJContrib2, EdtIEContrib, EdtCNPJSw, rgAssinaturaItems->button(0),
                        rgAssinaturaItems->button(1), EdtAssinatura, Button3, BtnOk};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onChoiceChanged(rgAssinaturaItems, this, [this] { rgAssinaturaClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
}

bool EndToEndDataDialog::arquivoEscolhido() const
{
    return rgAssinaturaItems->checkedId() == 1;
}

void EndToEndDataDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened, not restored from minimised (a spontaneous show): what was typed stays.
    if (event->spontaneous())
        return;
    FormShow();
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void EndToEndDataDialog::FormShow()
{
    // The IE and the choice of Texto/Arquivo keep what they held; the rest comes from the store.
    if (cds_.Active()) {
        EdtCNPJContrib2->setValue(cds_.FieldAsString(Campo::CNPJContribuinte));
        EdtCNPJSw->setValue(cds_.FieldAsString(Campo::CNPJSH));
        EdtAssinatura->setText(cds_.FieldAsString(Campo::Assinatura));
    }
    confirmed_ = false;
    EdtCNPJContrib2->setFocus();
}

void EndToEndDataDialog::rgAssinaturaClick()
{
    EdtAssinatura->clear();
    const bool arquivo = arquivoEscolhido();
    setLabelText(lblAssinatura, arquivo ? QStringLiteral("Arquivo") : QStringLiteral("Texto"));
    Button3->setVisible(arquivo);
}

void EndToEndDataDialog::Button3Click()
{
    const QString file = ui_.openFileName(this, QString());
    if (!file.isEmpty())
        EdtAssinatura->setText(file);
}

void EndToEndDataDialog::BtnOkClick()
{
    confirmed_ = true;
    accept();
}
