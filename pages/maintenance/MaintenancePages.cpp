/*
 * Lays out five maintenance pages: code change, blocking, status, log and software update. Each
 * constructor hands its caption and notice to PageFrame, then fills body() with controls and keeps
 * them in members. No signal is connected here, so the buttons do nothing by themselves; the only
 * behaviour is the focus that two pages set in pageShown(). The controls are children of the body,
 * and Qt's parent tree deletes them, not the page's members.
 */
#include "MaintenancePages.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the code change and the software update page, so an edit here shows on both. The empty
// and blank entries are part of the notice.
const QStringList kAfterActivationNotice = {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                                            QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "),
                                            QString()};

// Passing `body` to the constructor installs the layout on it and gives it ownership. A widget
// takes only one layout, so call this once for each body.
QVBoxLayout* formColumn(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    return column;
}

} // namespace

TabCodAtiva::TabCodAtiva(QWidget* parent)
    : PageFrame(QStringLiteral("TabCodAtiva"), QStringLiteral("CÓDIGO DE ATIVAÇÃO"), kAfterActivationNotice, parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    CheckMudaCodigo = new QCheckBox(QStringLiteral("Trocar Código de Ativação"), b);
    CheckMudaCodigo->setObjectName(QStringLiteral("CheckMudaCodigo"));
    column->addWidget(CheckMudaCodigo);
    // The order of creation matters beyond the layout: by default Qt's Tab key visits the widgets
    // in the order they were made, here from the code to the emergency box and on to the new code.
    EdtCodigo = makePasswordEdit(QStringLiteral("EdtCodigo"), 32, b);
    Checkemergencia = new QCheckBox(QStringLiteral("Cód. de emergência"), b);
    Checkemergencia->setObjectName(QStringLiteral("Checkemergencia"));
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
    // Without the alignment the layout would stretch the button over the full width of the column.
    column->addWidget(BtnTrocarCod, 0, Qt::AlignLeft);
    column->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(EdtCodigo), static_cast<QWidget*>(EdtNovoCodigo),
                       static_cast<QWidget*>(EdtNovoCodigo2)})
        w->setMaximumWidth(260);
}

TabBloq::TabBloq(QWidget* parent)
    : PageFrame(QStringLiteral("TabBloq"), QStringLiteral("BLOQUEAR/DESBLOQUEAR"),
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
    BitBtn5->setDefault(true);
    BitBloquSAT = makeButton(QStringLiteral("BitBloquSAT"), QStringLiteral("Bloquear"), b);
    BitDesatSAT = makeButton(QStringLiteral("BitDesatSAT"), QStringLiteral("Desativar"), b);
    row->addWidget(BitBtn5);
    row->addWidget(BitBloquSAT);
    row->addWidget(BitDesatSAT);
    // The stretch takes the spare width, so the buttons keep their own size at the left; the one
    // added to the column below likewise holds the controls at the top.
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void TabBloq::pageShown()
{
    EdtCodAtiv6->setFocus();
}

TabStatus::TabStatus(QWidget* parent)
    : PageFrame(QStringLiteral("TabStatus"), QStringLiteral("STATUS OPERACIONAL"), {}, parent)
{
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    // The edit and the button below are never added to the layout. They need the explicit hide(),
    // because a child widget otherwise appears together with its parent, and these would lie in
    // the body's corner, outside the column.
    EdtCodAtiv4 = makePasswordEdit(QStringLiteral("EdtCodAtiv4"), 0, b);
    EdtCodAtiv4->hide();
    BtnStatus = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    BtnStatus->hide();
    MemoStatus = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(MemoStatus, 1);
}

TabLog::TabLog(QWidget* parent)
    : PageFrame(QStringLiteral("TabLog"), QStringLiteral("EXTRAÇÃO DOS LOGS"), {}, parent)
{
    header()->setObjectName(QStringLiteral("Panel11"));
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    // No side margins, so that the memo reaches the page's edges; the row under it brings its own
    // 8 pixels left and right.
    column->setContentsMargins(0, 0, 0, 4);
    EdtCodAtiv5 = makePasswordEdit(QStringLiteral("EdtCodAtiv5"), 0, b);
    EdtCodAtiv5->hide();
    BtnLogs = makeButton(QStringLiteral("BtnLogs"), QStringLiteral("Extrair Logs"), b);
    BtnLogs->hide();
    MemoLogs = makeMemo(QStringLiteral("MemoLogs"), 13, b);
    // With both bars permanently on, the visible text area keeps its size whatever the length of
    // the log.
    MemoLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stretch factor of 1 gives the memo all the spare height, while the save row keeps its
    // natural one. In that row the file name takes the spare width in the same way.
    column->addWidget(MemoLogs, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    EdtLogs = makeEdit(QStringLiteral("EdtLogs"), b);
    BtnLog1 = makeButton(QStringLiteral("BtnLog1"), QStringLiteral("..."), b);
    BtnLog1->setFixedWidth(28);
    BtnLog2 = makeButton(QStringLiteral("BtnLog2"), QStringLiteral("Salvar"), b);
    row->addWidget(makeBuddyLabel(QStringLiteral("Salvar em:"), EdtLogs, b));
    row->addWidget(EdtLogs, 1);
    row->addWidget(BtnLog1);
    row->addWidget(BtnLog2);
    column->addLayout(row);
}

TavAtualizaSW::TavAtualizaSW(QWidget* parent)
    : PageFrame(QStringLiteral("TavAtualizaSW"), QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"), kAfterActivationNotice,
                parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    EdtCodAtiv7 = makePasswordEdit(QStringLiteral("EdtCodAtiv7"), 0, b);
    EdtCodAtiv7->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv7);
    BtnAtualizarSW = makeButton(QStringLiteral("BtnAtualizarSW"), QStringLiteral("Atualizar"), b);
    BtnAtualizarSW->setDefault(true);
    column->addWidget(BtnAtualizarSW, 0, Qt::AlignLeft);
    column->addStretch(1);
}

// The focus is set here and not in the constructor, which runs only once, so a later showing can
// put the cursor in the code field again.
void TavAtualizaSW::pageShown()
{
    EdtCodAtiv7->setFocus();
}
