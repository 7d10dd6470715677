#pragma once

#include "PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 8: the log and its SuperLog block, and saving them.
class TabLog : public Page {
    Q_OBJECT
public:
    explicit TabLog(const PageContext& context, QWidget* parent = nullptr);

    QLineEdit* EdtCodAtiv5;
    QPushButton* BtnLogs;
    QPlainTextEdit* MemoLogs;
    QLineEdit* EdtLogs;
    QPushButton* BtnLog1;
    QPushButton* BtnLog2;
};
