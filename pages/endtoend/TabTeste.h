#pragma once

#include "PageFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page 5: the end-to-end tests and the session queries.
class TabTeste : public PageFrame {
    Q_OBJECT
public:
    explicit TabTeste(QWidget* parent = nullptr);

    QPlainTextEdit* MemoCFe;
    QPushButton* BtnTesteAtivacao;
    QPushButton* BtnTesteProducao;
    QPushButton* BtnNaveg;
    QLineEdit* Edit1;
    QPushButton* BtnSessao;
    QPushButton* BtnSessaoFiscal;
};
