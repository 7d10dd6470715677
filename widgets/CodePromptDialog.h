#pragma once

#include "widgets/Controls.h"

#include <optional>

class ModalInteraction;
class QLineEdit;
class QPushButton;

// The activation code prompt: a small modal dialog that gives the trimmed code only after
// "Validar".
class CodePromptDialog : public CloseBoxDialog {
    Q_OBJECT
public:
    explicit CodePromptDialog(QWidget* parent = nullptr);

    // Shows the prompt modally: the trimmed code once "Validar" was pressed, nothing when the
    // prompt was closed. The code may still be empty or short.
    std::optional<QString> ask(ModalInteraction& ui);
    // What the prompt holds now: nothing until "Validar" is pressed while it is open.
    const std::optional<QString>& confirmedCode() const { return confirmedCode_; }

    QLineEdit* currentCodeEdit;
    QPushButton* validateButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void validate();
    std::optional<QString> confirmedCode_;
};
