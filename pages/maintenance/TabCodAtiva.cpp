/*
 * Builds the form for changing the activation code: the current code with an emergency-code check
 * box beside it, then the new code and its confirmation. The constructor lays the controls out
 * from top to bottom under a notice, and open() empties the three code edits.
 */
#include "TabCodAtiva.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList kAfterActivationNotice = {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                                            QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "),
                                            QString()};

QVBoxLayout* formColumn(QWidget* body)
{
    // The layout installs itself on the body, which then owns it, so this can be called just once
    // for a body.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    return column;
}

} // namespace

TabCodAtiva::TabCodAtiva(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabCodAtiva"), QStringLiteral("CÓDIGO DE ATIVAÇÃO"), kAfterActivationNotice, parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    CheckMudaCodigo = new QCheckBox(QStringLiteral("Trocar Código de Ativação"), b);
    CheckMudaCodigo->setObjectName(QStringLiteral("CheckMudaCodigo"));
    column->addWidget(CheckMudaCodigo);
    // Created before Checkemergencia because Qt's default tab order follows creation: Tab goes
    // from the code to the check box beside it.
    EdtCodigo = makePasswordEdit(QStringLiteral("EdtCodigo"), 32, b);
    Checkemergencia = new QCheckBox(QStringLiteral("Cód. de emergência"), b);
    Checkemergencia->setObjectName(QStringLiteral("Checkemergencia"));
    // Kept in a member, unlike the labels that addLabelled makes for the two new-code edits, so
    // code outside the constructor can reach it.
    lblEdtCodigo = makeBuddyLabel(QStringLiteral("Digite o Código de Ativação atual:"), EdtCodigo, b);
    column->addWidget(lblEdtCodigo);
    auto* row = new QHBoxLayout;
    row->addWidget(EdtCodigo);
    row->addWidget(Checkemergencia);
    row->addStretch(1);
    column->addLayout(row);
    EdtNovoCodigo = makePasswordEdit(QStringLiteral("EdtNovoCodigo"), 32, b);
    addLabelled(column, QStringLiteral("Digite o Novo Código de Ativação:"), EdtNovoCodigo);
    EdtNovoCodigo2 = makePasswordEdit(QStringLiteral("EdtNovoCodigo2"), 32, b);
    addLabelled(column, QStringLiteral("Confirme o Novo Código de Ativação:"), EdtNovoCodigo2);
    BtnTrocarCod = makeButton(QStringLiteral("BtnTrocarCod"), QStringLiteral("Trocar"), b);
    BtnTrocarCod->setDefault(true);
    column->addWidget(BtnTrocarCod, 0, Qt::AlignLeft);
    column->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(EdtCodigo), static_cast<QWidget*>(EdtNovoCodigo),
                       static_cast<QWidget*>(EdtNovoCodigo2)})
        w->setMaximumWidth(260);
}

// Drops typed codes but leaves CheckMudaCodigo and Checkemergencia as they were, so a tick set
// earlier is still there.
void TabCodAtiva::open()
{
    EdtCodigo->clear();
    EdtNovoCodigo->clear();
    EdtNovoCodigo2->clear();
}
