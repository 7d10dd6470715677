#pragma once

#include "Controls.h"

class MaskedEdit;
class ModalInteraction;
class ParameterStore;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The test data dialog of the end-to-end tests: the taxpayer's CNPJ and IE, the software
// house's CNPJ and the signature (typed, or a file's path). Created once, reused for the whole
// run; it validates and stores nothing.
class EndToEndDataDialog : public CloseBoxDialog {
    Q_OBJECT
public:
    EndToEndDataDialog(ParameterStore& cds, ModalInteraction& ui, QWidget* parent = nullptr);

    MaskedEdit* EdtCNPJContrib2;
    MaskedEdit* EdtIEContrib;
    MaskedEdit* EdtCNPJSw;
    QGroupBox* rgAssinatura;
    QButtonGroup* rgAssinaturaItems;
    QLabel* lblAssinatura;
    QLineEdit* EdtAssinatura;
    QPushButton* Button3;
    QPushButton* BtnOk;

    // True when "Arquivo" is chosen: EdtAssinatura then holds a file's path.
    bool arquivoEscolhido() const;
    // True only after "Ok" closed the dialog this time it was opened.
    bool confirmed() const { return confirmed_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void rgAssinaturaClick();
    void Button3Click();
    void BtnOkClick();

    ParameterStore& cds_;
    ModalInteraction& ui_;
    bool confirmed_ = false;
};
