#pragma once

#include "widgets/PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 1: change of the activation code.
class CodeChangePage : public Page {
    Q_OBJECT
public:
    explicit CodeChangePage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QCheckBox* changeCodeCheck;
    QLabel* currentCodeLabel;
    QLineEdit* currentCodeEdit;
    QCheckBox* emergencyCheck;
    QLineEdit* newCodeEdit;
    QLineEdit* newCodeConfirmEdit;
    QPushButton* changeCodeButton;

private:
    void restoreLockState();
    void changeCodeToggled();
    void emergencyToggled();
    void changeCode();
    // The three edits, "Cód. de emergência" and "Trocar": what the first box unlocks.
    void setUnlocked(bool unlocked);
    // A rejected new code: both new-code edits emptied, the first one focused.
    void rejectNewCode(const QString& text);
};
