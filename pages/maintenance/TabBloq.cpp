/*
 * Builds the form for unblocking, blocking and deactivating the device: one activation code edit
 * shared by three buttons in a row. open() empties the code and pageShown() puts the focus in its
 * edit. The notice given to the base class limits these options to blocks set by the taxpayer.
 */
#include "TabBloq.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QVBoxLayout* formColumn(QWidget* body)
{
    // Giving the body to the constructor installs the layout on it and makes the body its owner.
    // The body must have no layout yet, since Qt keeps the one already set.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    return column;
}

} // namespace

TabBloq::TabBloq(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabBloq"), QStringLiteral("BLOQUEAR/DESBLOQUEAR"),
                {QString(), QStringLiteral("ATENÇÃO: "),
                 QStringLiteral("ESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS "),
                 QStringLiteral("MESMAS NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU "),
                 QStringLiteral("BLOQUEIO AUTONOMO OU BLOQUEIO DEVIDO A ERRO DO CÓDIGO DE "),
                 QStringLiteral("ATIVAÇÃO."), QString(), QString()},
                parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    EdtCodAtiv6 = makePasswordEdit(QStringLiteral("EdtCodAtiv6"), 0, b);
    EdtCodAtiv6->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv6);
    auto* row = new QHBoxLayout;
    BitBtn5 = makeButton(QStringLiteral("BitBtn5"), QStringLiteral("Desbloquear"), b);
    // The default button is Desbloquear, so a default press never means blocking or deactivating.
    BitBtn5->setDefault(true);
    BitBloquSAT = makeButton(QStringLiteral("BitBloquSAT"), QStringLiteral("Bloquear"), b);
    BitDesatSAT = makeButton(QStringLiteral("BitDesatSAT"), QStringLiteral("Desativar"), b);
    row->addWidget(BitBtn5);
    row->addWidget(BitBloquSAT);
    row->addWidget(BitDesatSAT);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void TabBloq::pageShown()
{
    EdtCodAtiv6->setFocus();
}

void TabBloq::open()
{
    EdtCodAtiv6->clear();
}
