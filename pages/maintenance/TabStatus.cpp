#include "TabStatus.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabStatus::TabStatus(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabStatus"), QStringLiteral("STATUS OPERACIONAL"), {}, parent)
{
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    EdtCodAtiv4 = makePasswordEdit(QStringLiteral("EdtCodAtiv4"), 0, b);
    EdtCodAtiv4->hide();
    BtnStatus = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    BtnStatus->hide();
    MemoStatus = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(MemoStatus, 1);
}

