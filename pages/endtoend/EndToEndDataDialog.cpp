/*
 * Collects the data for an end-to-end test in a modal dialog that is reused from one test to the
 * next. Each real opening runs prepareFields(), which reloads the stored values and resets the
 * confirmed flag; "Ok" sets the flag and closes the dialog. The caller opens the store beforehand,
 * checks confirmed() afterwards and reads the values straight from the public fields.
 */
#include "pages/endtoend/EndToEndDataDialog.h"

#include "widgets/Fonts.h"
#include "platform/ModalInteraction.h"
#include "store/ParameterStore.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QButtonGroup>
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
      store_(store)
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
    signature = new SignatureInput(ui, QString(), 344, column, this);
    okButton = makeButton(QStringLiteral("BtnOk"), QStringLiteral("Ok"), this);
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    column->addStretch(1);
    column->addWidget(okButton, 0, Qt::AlignRight);

    // The signature input creates its own widgets, so the order can be listed only after it has
    // been built.
    QWidget* order[] = {taxpayerCnpjEdit, taxpayerIeEdit, softwareHouseCnpjEdit, signature->modeButtons->button(0),
                        signature->modeButtons->button(1), signature->edit, signature->browseButton, okButton};
    // setTabOrder() links two widgets at a time, so eight entries need seven calls: 0 to 1, 1 to
    // 2, up to 6 to 7.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(okButton, &QPushButton::clicked, this, [this] { confirmData(); });
}

void EndToEndDataDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened, not restored from minimised (a spontaneous show): what was typed stays.
    if (event->spontaneous())
        return;
    prepareFields();
    // Centres the dialog by subtracting half its size from the middle of the usable screen area.
    // On an area of 1920 by 1040 at the origin, (959, 519) minus (183, 142) places the corner at
    // (776, 377).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void EndToEndDataDialog::prepareFields()
{
    // The IE and the choice of Texto/Arquivo keep what they held; the rest comes from the store.
    if (store_.isOpen()) {
        // Overwrites what was typed last time. With the store closed this block is skipped and the
        // fields keep their contents.
        taxpayerCnpjEdit->setValue(store_.stringValue(ParameterField::CNPJContribuinte));
        softwareHouseCnpjEdit->setValue(store_.stringValue(ParameterField::CNPJSH));
        signature->edit->setText(store_.stringValue(ParameterField::Assinatura));
    }
    // The object outlives a single opening. Without this reset, leaving by the close box after an
    // earlier "Ok" would still count as confirmed.
    confirmed_ = false;
    taxpayerCnpjEdit->setFocus();
}

void EndToEndDataDialog::confirmData()
{
    // Set before accept(), so the flag is already true when the dialog closes and the caller reads
    // it.
    confirmed_ = true;
    accept();
}
