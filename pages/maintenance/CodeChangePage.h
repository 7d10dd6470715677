#pragma once

#include "PageFrame.h"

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

    QCheckBox* CheckMudaCodigo;
    QLabel* lblEdtCodigo;
    QLineEdit* EdtCodigo;
    QCheckBox* Checkemergencia;
    QLineEdit* EdtNovoCodigo;
    QLineEdit* EdtNovoCodigo2;
    QPushButton* BtnTrocarCod;

private:
    void TabCodAtivaShow();
    void CheckMudaCodigoClick();
    void CheckemergenciaClick();
    void BtnTrocarCodClick();
    // The three edits, "Cód. de emergência" and "Trocar": what the first box unlocks.
    void setUnlocked(bool unlocked);
    // A rejected new code: both new-code edits emptied, the first one focused.
    void recusaNovoCodigo(const QString& text);
};
