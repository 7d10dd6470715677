#pragma once

#include "widgets/PageFrame.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class MaskedEdit;
class QPushButton;

// Page 2: activation of a new device for a taxpayer.
class ActivationPage : public Page {
    Q_OBJECT
public:
    explicit ActivationPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;
    // The UF list gets its 27 units, none chosen.
    void prepare() override;

    QLineEdit* activationCodeEdit;
    QLineEdit* activationCodeConfirmEdit;
    QGroupBox* certificateTypeGroup;
    QButtonGroup* certificateTypeButtons;
    MaskedEdit* taxpayerCnpjEdit;
    QComboBox* ufList;
    QPushButton* activateButton;

private:
    void activate();
};
