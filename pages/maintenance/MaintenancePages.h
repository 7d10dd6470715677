#pragma once

#include "PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 1: change of the activation code.
class TabCodAtiva : public PageFrame {
    Q_OBJECT
public:
    explicit TabCodAtiva(QWidget* parent = nullptr);

    QCheckBox* CheckMudaCodigo;
    QLabel* lblEdtCodigo;
    QLineEdit* EdtCodigo;
    QCheckBox* Checkemergencia;
    QLineEdit* EdtNovoCodigo;
    QLineEdit* EdtNovoCodigo2;
    QPushButton* BtnTrocarCod;
};

// Page 4: block, unblock and deactivation.
class TabBloq : public PageFrame {
    Q_OBJECT
public:
    explicit TabBloq(QWidget* parent = nullptr);
    void pageShown() override;

    QLineEdit* EdtCodAtiv6;
    QPushButton* BitBtn5;
    QPushButton* BitBloquSAT;
    QPushButton* BitDesatSAT;
};

// Page 7: the operational status listing.
class TabStatus : public PageFrame {
    Q_OBJECT
public:
    explicit TabStatus(QWidget* parent = nullptr);

    QLineEdit* EdtCodAtiv4;
    QPushButton* BtnStatus;
    QPlainTextEdit* MemoStatus;
};

// Page 8: the log and its SuperLog block, and saving them.
class TabLog : public PageFrame {
    Q_OBJECT
public:
    explicit TabLog(QWidget* parent = nullptr);

    QLineEdit* EdtCodAtiv5;
    QPushButton* BtnLogs;
    QPlainTextEdit* MemoLogs;
    QLineEdit* EdtLogs;
    QPushButton* BtnLog1;
    QPushButton* BtnLog2;
};

// Page 9: the basic software update.
class TavAtualizaSW : public PageFrame {
    Q_OBJECT
public:
    explicit TavAtualizaSW(QWidget* parent = nullptr);
    void pageShown() override;

    QLineEdit* EdtCodAtiv7;
    QPushButton* BtnAtualizarSW;
};
