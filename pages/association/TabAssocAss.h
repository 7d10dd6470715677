/*
 * Declares the association form; its widgets, including those of the signature choice, are public
 * pointers set by the constructor, and pageShown() focuses the activation code field.
 */
#pragma once

#include "PageFrame.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 3: association of the commercial application's signature with the device.
class TabAssocAss : public PageFrame {
    Q_OBJECT
public:
    explicit TabAssocAss(QWidget* parent = nullptr);
    void pageShown() override;

    QLineEdit* EdtCodAtiv3;
    QLineEdit* EdtCNPJContrib2;
    QLineEdit* EdtCNPJSw;
    QGroupBox* rgAssinatura;
    QButtonGroup* rgAssinaturaItems;
    QLabel* lblAssinatura;
    QLineEdit* EdtAssinatura;
    QPushButton* Button3;
    QPushButton* BitAssociar;
};
