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
struct SharedState;

// The test data dialog of the end-to-end tests: the taxpayer's CNPJ and IE, the software
// house's CNPJ and the signature (typed, or a file's path). Created once, reused for the whole
// run; it validates and stores nothing. `dialogoCancelado` is 0 only after "Ok".
class EndToEndDataDialog : public CloseBoxDialog {
    Q_OBJECT
public:
    EndToEndDataDialog(SharedState& state, ParameterStore& cds, ModalInteraction& ui, QWidget* parent = nullptr);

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void rgAssinaturaClick();
    void Button3Click();
    void BtnOkClick();

    SharedState& state_;
    ParameterStore& cds_;
    ModalInteraction& ui_;
};
