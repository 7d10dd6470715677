/*
 * Declares the status page, with a code edit, a request button and a memo that the constructor
 * creates.
 */
#pragma once

#include "PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 7: the operational status listing.
class TabStatus : public Page {
    Q_OBJECT
public:
    explicit TabStatus(const PageContext& context, QWidget* parent = nullptr);

    QLineEdit* EdtCodAtiv4;
    QPushButton* BtnStatus;
    QPlainTextEdit* MemoStatus;
};
