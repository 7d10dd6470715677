/*
 * Declares the form for changing the activation code; its controls are public members that the
 * constructor creates, and open() empties the code edits.
 */
#pragma once

#include "PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 1: change of the activation code.
class TabCodAtiva : public Page {
    Q_OBJECT
public:
    explicit TabCodAtiva(const PageContext& context, QWidget* parent = nullptr);
    void open() override;

    QCheckBox* CheckMudaCodigo;
    QLabel* lblEdtCodigo;
    QLineEdit* EdtCodigo;
    QCheckBox* Checkemergencia;
    QLineEdit* EdtNovoCodigo;
    QLineEdit* EdtNovoCodigo2;
    QPushButton* BtnTrocarCod;
};
