/*
 * Declares the association page: open() refills its public fields from the store, pageShown()
 * focuses the activation code, and the private associate() runs when the button is clicked.
 */
#pragma once

#include "widgets/PageFrame.h"

class QLineEdit;
class MaskedEdit;
class QPushButton;
class SignatureInput;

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
    SignatureInput* signature;
    QPushButton* associateButton;

private:
    void associate();
};
