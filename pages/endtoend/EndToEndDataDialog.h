#pragma once

#include "widgets/Controls.h"

class MaskedEdit;
class ModalInteraction;
class ParameterStore;
class QPushButton;
class SignatureInput;

// The test data dialog of the end-to-end tests: the taxpayer's CNPJ and IE, the software
// house's CNPJ and the signature (typed, or a file's path). Created once, reused for the whole
// run; it validates and stores nothing.
class EndToEndDataDialog : public CloseBoxDialog {
    Q_OBJECT
public:
    EndToEndDataDialog(ParameterStore& store, ModalInteraction& ui, QWidget* parent = nullptr);

    MaskedEdit* taxpayerCnpjEdit;
    MaskedEdit* taxpayerIeEdit;
    MaskedEdit* softwareHouseCnpjEdit;
    SignatureInput* signature;
    QPushButton* okButton;

    // True only after "Ok" closed the dialog this time it was opened.
    bool confirmed() const { return confirmed_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareFields();
    void confirmData();

    ParameterStore& store_;
    bool confirmed_ = false;
};
