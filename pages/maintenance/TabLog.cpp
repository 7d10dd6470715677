/*
 * Builds the log page: a memo that takes the spare height, and below it a row with a path edit, a
 * small "..." button and a save button. The code edit and the extract button are created too, but
 * stay hidden and outside the layout.
 */
#include "TabLog.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabLog::TabLog(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabLog"), QStringLiteral("EXTRAÇÃO DOS LOGS"), {}, parent)
{
    header()->setObjectName(QStringLiteral("Panel11"));
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 4);
    EdtCodAtiv5 = makePasswordEdit(QStringLiteral("EdtCodAtiv5"), 0, b);
    // An explicit hide() is needed, because a child widget that was not hidden appears together
    // with its parent.
    EdtCodAtiv5->hide();
    BtnLogs = makeButton(QStringLiteral("BtnLogs"), QStringLiteral("Extrair Logs"), b);
    BtnLogs->hide();
    MemoLogs = makeMemo(QStringLiteral("MemoLogs"), 13, b);
    // With both bars permanently shown, the text area keeps its size whatever the length of the
    // log.
    MemoLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

