#pragma once

#include "widgets/PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 4: block, unblock and deactivation.
class BlockPage : public Page {
    Q_OBJECT
public:
    explicit BlockPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QLineEdit* activationCodeEdit;
    QPushButton* unblockButton;
    QPushButton* blockButton;
    QPushButton* deactivateButton;

private:
    void block();
    void unblock();
    void deactivate();
    void focusCodeEdit();
    // Block and unblock differ only in the library function they call.
    void requestBlockChange(bool blocking);
};
