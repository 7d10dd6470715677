#include "pages/endtoend/EndToEndDataDialog.h"

#include "widgets/Fonts.h"
#include "platform/ModalInteraction.h"
#include "widgets/PageFrame.h"
#include "store/ParameterStore.h"
#include "widgets/Controls.h"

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

EndToEndDataDialog::EndToEndDataDialog(ParameterStore& store, ModalInteraction& ui, QWidget* parent)
    : CloseBoxDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                 | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                 | Qt::WindowStaysOnTopHint),
      store_(store), ui_(ui)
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
    taxpayerCnpjEdit = makeCnpjEdit(QStringLiteral("EdtCNPJContrib2"), this);
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), taxpayerCnpjEdit);
    taxpayerIeEdit = makeIeEdit(QStringLiteral("EdtIEContrib"), this);
    addLabelled(column, QStringLiteral("IE do Contribuinte:"), taxpayerIeEdit);
    softwareHouseCnpjEdit = makeCnpjEdit(QStringLiteral("EdtCNPJSw"), this);
    addLabelled(column, QStringLiteral("CNPJ Software House:"), softwareHouseCnpjEdit);
    column->addWidget(new QLabel(QStringLiteral("Assinatura do Aplicativo Comercial:"), this));
    signatureModeGroup = makeRadioGroup(QStringLiteral("rgAssinatura"), QStringLiteral("Forma de envio:"),
                                  {QStringLiteral("Texto"), QStringLiteral("Arquivo")}, true, this,
                                  &signatureModeButtons);
    signatureModeButtons->button(0)->setChecked(true);
    column->addWidget(signatureModeGroup);
    signatureEdit = makeEdit(QStringLiteral("EdtAssinatura"), this, 344);
    signatureLabel = makeBuddyLabel(QStringLiteral("Texto:"), signatureEdit, this);
    column->addWidget(signatureLabel);
    browseSignatureButton = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), this);
    browseSignatureButton->setFixedWidth(28);
    browseSignatureButton->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(signatureEdit, 1);
    row->addWidget(browseSignatureButton);
    column->addLayout(row);
    okButton = makeButton(QStringLiteral("BtnOk"), QStringLiteral("Ok"), this);
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    column->addStretch(1);
    column->addWidget(okButton, 0, Qt::AlignRight);

    QWidget* order[] = {taxpayerCnpjEdit, taxpayerIeEdit, softwareHouseCnpjEdit, signatureModeButtons->button(0),
                        signatureModeButtons->button(1), signatureEdit, browseSignatureButton, okButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onChoiceChanged(signatureModeButtons, this, [this] { signatureModeChanged(); });
    connect(browseSignatureButton, &QPushButton::clicked, this, [this] { browseSignatureFile(); });
    connect(okButton, &QPushButton::clicked, this, [this] { confirmData(); });
}

bool EndToEndDataDialog::signatureFromFile() const
{
    return signatureModeButtons->checkedId() == 1;
}

void EndToEndDataDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened, not restored from minimised (a spontaneous show): what was typed stays.
    if (event->spontaneous())
        return;
    prepareFields();
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void EndToEndDataDialog::prepareFields()
{
    // The IE and the choice of Texto/Arquivo keep what they held; the rest comes from the store.
    if (store_.isOpen()) {
        taxpayerCnpjEdit->setValue(store_.stringValue(ParameterField::CNPJContribuinte));
        softwareHouseCnpjEdit->setValue(store_.stringValue(ParameterField::CNPJSH));
        signatureEdit->setText(store_.stringValue(ParameterField::Assinatura));
    }
    confirmed_ = false;
    taxpayerCnpjEdit->setFocus();
}

void EndToEndDataDialog::signatureModeChanged()
{
    signatureEdit->clear();
    const bool fileMode = signatureFromFile();
    setLabelText(signatureLabel, fileMode ? QStringLiteral("Arquivo") : QStringLiteral("Texto"));
    browseSignatureButton->setVisible(fileMode);
}

void EndToEndDataDialog::browseSignatureFile()
{
    const QString file = ui_.openFileName(this, QString());
    if (!file.isEmpty())
        signatureEdit->setText(file);
}

void EndToEndDataDialog::confirmData()
{
    confirmed_ = true;
    accept();
}
