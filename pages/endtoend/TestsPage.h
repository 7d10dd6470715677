#pragma once

#include "PageFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class EndToEndDataDialog;
enum class VendaTeste;
struct DadosVendaTeste;

// Page 5: the end-to-end tests and the session queries. Both show their result in MemoCFe and
// write CFe.xml in the exe folder.
class TestsPage : public Page {
    Q_OBJECT
public:
    TestsPage(const PageContext& context, EndToEndDataDialog& fimAFim, QWidget* parent = nullptr);
    void open() override;

    QPlainTextEdit* MemoCFe;
    QPushButton* BtnTesteAtivacao;
    QPushButton* BtnTesteProducao;
    QPushButton* BtnNaveg;
    QLineEdit* Edit1;
    QPushButton* BtnSessao;
    QPushButton* BtnSessaoFiscal;

private:
    void BtnTesteAtivacaoClick();
    void BtnTesteProducaoClick();
    void BtnNavegClick();
    void BtnSessaoClick();
    void BtnSessaoFiscalClick();

    void testeFimAFim(VendaTeste variante);
    // Reads the test dialog's fields for `variante` into `dados`; false after the message of
    // the first one that fails its check (or of the signature file that cannot be read).
    bool dadosDoTeste(VendaTeste variante, DadosVendaTeste& dados);
    void consultaSessao(bool fiscal);
    void addMemoLines(const QStringList& lines);
    // Writes CFe.xml in the exe folder; a file that cannot be written is reported, with the
    // system's reason, and false returned.
    bool gravaCFe(const QByteArray& bytes);

    EndToEndDataDialog& FFimAFim;
};
