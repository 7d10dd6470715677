#pragma once

#include "PageFrame.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class MaskedEdit;
class QPushButton;

// Page 3: association of the commercial application's signature with the device.
class AssociationPage : public Page {
    Q_OBJECT
public:
    explicit AssociationPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QLineEdit* EdtCodAtiv3;
    MaskedEdit* EdtCNPJContrib2;
    MaskedEdit* EdtCNPJSw;
    QGroupBox* rgAssinatura;
    QButtonGroup* rgAssinaturaItems;
    QLabel* lblAssinatura;
    QLineEdit* EdtAssinatura;
    QPushButton* Button3;
    QPushButton* BitAssociar;

private:
    void rgAssinaturaClick();
    void Button3Click();
    void BitAssociarClick();
};
