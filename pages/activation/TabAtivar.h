/*
 * Declares the activation form, whose widgets are public pointers set by the constructor;
 * pageShown() moves the focus to the first code field.
 */
#pragma once

#include "PageFrame.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Page 2: activation of a new device for a taxpayer.
class TabAtivar : public PageFrame {
    Q_OBJECT
public:
    explicit TabAtivar(QWidget* parent = nullptr);
    void pageShown() override;

    QLineEdit* EdtCodAtiv2;
    QLineEdit* EdtCodAtiv2Conf;
    QGroupBox* rgTipoCert;
    QButtonGroup* rgTipoCertItems;
    QLineEdit* EdtCNPJContrib;
    QComboBox* cbo;
    QPushButton* BtnAtivar;
};
