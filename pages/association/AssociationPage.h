#pragma once

#include "widgets/PageFrame.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class MaskedEdit;
class QPushButton;

// Page 3: association of the commercial application's signature with the device.
class AssociationPage : public Page {
    Q_OBJECT
public:
    explicit AssociationPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QLineEdit* activationCodeEdit;
    MaskedEdit* taxpayerCnpjEdit;
    MaskedEdit* softwareHouseCnpjEdit;
    QGroupBox* signatureModeGroup;
    QButtonGroup* signatureModeButtons;
    QLabel* signatureLabel;
    QLineEdit* signatureEdit;
    QPushButton* browseSignatureButton;
    QPushButton* associateButton;

private:
    void signatureModeChanged();
    void browseSignatureFile();
    void associate();
};
