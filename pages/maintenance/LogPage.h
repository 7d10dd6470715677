#pragma once

#include "PageFrame.h"

#include <QByteArray>

class AnswerFields;
class KeepFreedMemory;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 8: the device's log, whole or only its last SuperLog block, and saving what it shows.
class LogPage : public Page {
    Q_OBJECT
public:
    enum Modo { LogCompleto = 1, SuperLog = 2 };

    explicit LogPage(const PageContext& context, QWidget* parent = nullptr);

    // The two side-bar entries: ask for the activation code, then extract in their mode.
    void BitLogsClick();
    void BitSuperLogClick();

    Modo modo() const { return modo_; }

    QPushButton* BtnLogs;
    QPlainTextEdit* MemoLogs;
    QLineEdit* EdtLogs;
    QPushButton* BtnLog1;
    QPushButton* BtnLog2;

private:
    void abrir(Modo modo, const QString& titulo);
    void BtnLogsClick(const QString& typed);
    void BtnLog1Click();
    void BtnLog2Click();
    void mostraLog(const AnswerFields& campos, const KeepFreedMemory& reuse);
    void limpaMemo();

    Modo modo_ = LogCompleto;
    // What "Salvar" writes: made from the memo when it holds the file's lines (the memo is
    // read-only, so only this page changes it), else kept here since the extraction.
    QByteArray arquivo() const;
    QByteArray arquivo_;
    bool arquivoNoMemo_ = false;
};
