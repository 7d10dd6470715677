#include "CodeChangePage.h"

#include "CallSequence.h"
#include "SatLibrary.h"
#include "LastCall.h"
#include "Text.h"
#include "Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

CodeChangePage::CodeChangePage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabCodAtiva"), QStringLiteral("CÓDIGO DE ATIVAÇÃO"), afterActivationNotice(), parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    CheckMudaCodigo = new QCheckBox(QStringLiteral("Trocar Código de Ativação"), b);
    CheckMudaCodigo->setObjectName(QStringLiteral("CheckMudaCodigo"));
    column->addWidget(CheckMudaCodigo);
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
    column->addWidget(BtnTrocarCod, 0, Qt::AlignLeft);
    column->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(EdtCodigo), static_cast<QWidget*>(EdtNovoCodigo),
                       static_cast<QWidget*>(EdtNovoCodigo2)})
        w->setMaximumWidth(260);
    setUnlocked(false);
    onClick(CheckMudaCodigo, [this] { CheckMudaCodigoClick(); });
    onClick(Checkemergencia, [this] { CheckemergenciaClick(); });
    onClick(BtnTrocarCod, [this] { BtnTrocarCodClick(); });
}

void CodeChangePage::pageShown()
{
    TabCodAtivaShow();
}

void CodeChangePage::open()
{
    EdtCodigo->clear();
    EdtNovoCodigo->clear();
    EdtNovoCodigo2->clear();
}

void CodeChangePage::setUnlocked(bool unlocked)
{
    for (QWidget* w : {static_cast<QWidget*>(EdtCodigo), static_cast<QWidget*>(Checkemergencia),
                       static_cast<QWidget*>(EdtNovoCodigo), static_cast<QWidget*>(EdtNovoCodigo2),
                       static_cast<QWidget*>(BtnTrocarCod)})
        w->setEnabled(unlocked);
}

void CodeChangePage::TabCodAtivaShow()
{
    setUnlocked(false);
    BtnTrocarCod->setText(QStringLiteral("Trocar"));
    if (CheckMudaCodigo->isChecked()) {
        setUnlocked(true);
        EdtCodigo->setFocus();
    }
}

void CodeChangePage::CheckMudaCodigoClick()
{
    setUnlocked(CheckMudaCodigo->isChecked());
    if (CheckMudaCodigo->isChecked())
        EdtCodigo->setFocus();
}

void CodeChangePage::CheckemergenciaClick()
{
    if (Checkemergencia->isChecked()) {
        lblEdtCodigo->setText(QStringLiteral("Digite o Código de Ativação de Emergência:"));
        QPalette red = lblEdtCodigo->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblEdtCodigo->setPalette(red);
    } else {
        lblEdtCodigo->setText(QStringLiteral("Digite o Código de Ativação atual:"));
        // An empty palette inherits the page's text colour again.
        lblEdtCodigo->setPalette(QPalette());
    }
    EdtCodigo->setAccessibleName(lblEdtCodigo->text());
    EdtCodigo->setFocus();
}

void CodeChangePage::recusaNovoCodigo(const QString& text)
{
    ctx.message(text);
    EdtNovoCodigo->clear();
    EdtNovoCodigo2->clear();
    EdtNovoCodigo->setFocus();
}

void CodeChangePage::BtnTrocarCodClick()
{
    if (const std::optional<QString> refusal = newCodeRefusal(EdtNovoCodigo->text(), EdtNovoCodigo2->text())) {
        recusaNovoCodigo(*refusal);
        return;
    }
    const QString novo = trimBlanks(EdtNovoCodigo->text());
    const QString confirmacao = trimBlanks(EdtNovoCodigo2->text());
    const int opcao = codeChangeOption(Checkemergencia->isChecked());
    // The authorising code (current or emergency) has no length rule of its own.
    const QByteArray code = ansi(trimBlanks(EdtCodigo->text()));
    const QByteArray newCode = ansi(novo);
    const QByteArray confCode = ansi(confirmacao);

    CallOptions options;
    options.letReactionErrorThrough = true;
    try {
        ctx.calls.run<SatFunction::TrocarCodigoDeAtivacao>(
            [&](auto fn, int sessao) {
                return fn(sessao, const_cast<char*>(code.constData()), opcao,
                                                  const_cast<char*>(newCode.constData()),
                                                  const_cast<char*>(confCode.constData()));
            },
            [&](const AnswerFields& campos) {
                ctx.calls.commonMessage(campos);
                if (campos[1] != "18000") {
                    EdtCodigo->clear();
                    EdtNovoCodigo->clear();
                    EdtNovoCodigo2->clear();
                    EdtCodigo->setFocus();
                    return;
                }
                Checkemergencia->setChecked(false);
                CheckemergenciaClick();
                CheckMudaCodigo->setChecked(false);
                CheckMudaCodigoClick();
                setUnlocked(false);
                EdtCodigo->clear();
                EdtNovoCodigo->clear();
                EdtNovoCodigo2->clear();
            },
            options);
    } catch (const AnswerFields::MissingField&) {
        // Whether the code changed cannot be told from such an answer: say so, and keep the fields.
        throw std::runtime_error(
            (QStringLiteral("Resposta do SAT incompleta: ") + fromUtf8(ctx.lastCall.answer)).toStdString());
    }
    update();
}
