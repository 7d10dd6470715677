#pragma once

#include "widgets/PageFrame.h"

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
    enum Mode { WholeLog = 1, SuperLog = 2 };

    explicit LogPage(const PageContext& context, QWidget* parent = nullptr);

    // The two side-bar entries: ask for the activation code, then extract in their mode.
    void openWholeLog();
    void openSuperLog();

    Mode mode() const { return mode_; }

    QPushButton* extractButton;
    QPlainTextEdit* logMemo;
    QLineEdit* saveAsEdit;
    QPushButton* browseButton;
    QPushButton* saveButton;

private:
    void openInMode(Mode mode, const QString& title);
    void extractLog(const QString& typed);
    void chooseSaveFile();
    void saveLog();
    void showLog(const AnswerFields& fields, const KeepFreedMemory& reuse);
    void clearLog();

    Mode mode_ = WholeLog;
    // What "Salvar" writes: made from the memo when it holds the file's lines (the memo is
    // read-only, so only this page changes it), else kept here since the extraction.
    QByteArray fileToSave() const;
    QByteArray fileToSave_;
    bool fileInMemo_ = false;
};
