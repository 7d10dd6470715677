/*
 * Declares the page for end-to-end tests and session queries; its widgets are public pointers set
 * by the constructor, and open() resets the page.
 */
#pragma once

#include "PageFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 5: the end-to-end tests and the session queries.
class TabTeste : public Page {
    Q_OBJECT
public:
    explicit TabTeste(const PageContext& context, QWidget* parent = nullptr);
    void open() override;

    QPlainTextEdit* MemoCFe;
    QPushButton* BtnTesteAtivacao;
    QPushButton* BtnTesteProducao;
    QPushButton* BtnNaveg;
    QLineEdit* Edit1;
    QPushButton* BtnSessao;
    QPushButton* BtnSessaoFiscal;
};
