/*
 * Declares a page that takes an activation code and starts the update with it; the constructor
 * creates the edit and the button.
 */
#pragma once

#include "widgets/PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 9: the basic software update.
class SoftwareUpdatePage : public Page {
    Q_OBJECT
public:
    explicit SoftwareUpdatePage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QLineEdit* activationCodeEdit;
    QPushButton* updateButton;

private:
    void focusCodeEdit();
    void updateSoftware();
};
