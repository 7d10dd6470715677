#pragma once

#include "PageFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 4: block, unblock and deactivation.
class BlockPage : public Page {
    Q_OBJECT
public:
    explicit BlockPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;
    void pageShown() override;

    QLineEdit* EdtCodAtiv6;
    QPushButton* BitBtn5;
    QPushButton* BitBloquSAT;
    QPushButton* BitDesatSAT;

private:
    void BitBloquSATClick();
    void BitBtn5Click();
    void BitDesatSATClick();
    void TabBloqShow();
    // Block and unblock differ only in the library function they call.
    void pedidoBloqueio(bool bloquear);
};
