#pragma once

#include "Controls.h"

class ModalInteraction;
class QLineEdit;
class QPushButton;
struct SharedState;

// The activation code prompt: a small modal dialog that leaves the trimmed code in
// `codigoValidado` and its outcome in `dialogoCancelado` (0 only after "Validar").
class CodePromptDialog : public CloseBoxDialog {
    Q_OBJECT
public:
    explicit CodePromptDialog(SharedState& state, QWidget* parent = nullptr);

    // What every caller does: empties `codigoValidado`, shows the prompt modally and tells
    // whether it was confirmed. The code may still be empty or short.
    bool ask(ModalInteraction& ui);

    QLineEdit* EdtCodigo;
    QPushButton* BtnTrocarCod;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BtnTrocarCodClick();
    SharedState& state_;
};
