/*
 * Lays out the page for end-to-end tests and session queries: a large memo on top and, beneath it,
 * a grid with the buttons and the session number. The constructor connects no signals. open()
 * resets the page by emptying the caption and the memo and disabling the browser button.
 */
#include "TabTeste.h"

#include "Widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TabTeste::TabTeste(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabTeste"), QString(), {}, parent)
{
    header()->setObjectName(QStringLiteral("Panel4"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 4);
    MemoCFe = makeMemo(QStringLiteral("MemoCFe"), 13, body());
    MemoCFe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoCFe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window fixes the memo's height at start-up; room to spare stays below it.
    column->addWidget(MemoCFe, 1, Qt::AlignTop);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 0);
    BtnTesteAtivacao = makeButton(QStringLiteral("BtnTesteAtivacao"), QStringLiteral("FimAFim Ativação"), body());
    BtnTesteProducao = makeButton(QStringLiteral("BtnTesteProducao"), QStringLiteral("FimAFim Produção"), body());
    BtnNaveg = makeButton(QStringLiteral("BtnNaveg"), QStringLiteral("Abrir no Navegador"), body());
    // The grid has five columns: the two test buttons span two each and the browser button takes
    // the fifth, which lines it up with the fiscal session button below.
    grid->addWidget(BtnTesteAtivacao, 0, 0, 1, 2);
    grid->addWidget(BtnTesteProducao, 0, 2, 1, 2);
    grid->addWidget(BtnNaveg, 0, 4);
    Edit1 = makeEdit(QStringLiteral("Edit1"), body(), 6);
    Edit1->setAlignment(Qt::AlignCenter);
    // Accepts an empty field or up to six digits, so "12" passes and "12a" cannot be typed. Edit1
    // is the validator's parent and deletes it.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    Edit1->setMaximumWidth(70);
    BtnSessao = makeButton(QStringLiteral("BtnSessao"), QStringLiteral("Consulta Sessão"), body());
    BtnSessaoFiscal = makeButton(QStringLiteral("BtnSessaoFiscal"), QStringLiteral("Consulta Sessão Fiscal"), body());
    grid->addWidget(makeBuddyLabel(QStringLiteral("Sessão:"), Edit1, body()), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(BtnSessao, 1, 2);
    auto* fiscal = new QLabel(QStringLiteral("Sessão Fiscal:"), body());
    // The buddy is a button, since the fiscal query has no number field.
    fiscal->setBuddy(BtnSessaoFiscal);
    grid->addWidget(fiscal, 1, 3);
    grid->addWidget(BtnSessaoFiscal, 1, 4);
    column->addLayout(grid);
}

void TabTeste::open()
{
    setCaption(QString());
    MemoCFe->clear();
    BtnNaveg->setEnabled(false);
    ctx.showStatus(QByteArray());
}
