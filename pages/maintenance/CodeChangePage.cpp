/*
 * Changes the device's activation code, authorised by the current code or by an emergency code.
 * The entry fields are locked unless the first check box is ticked, and that is looked at on each
 * click and again when the page is shown. changeCode() checks the new code and its confirmation
 * before it calls the library. The answer then decides: success unticks the boxes and locks the
 * page, another code empties the fields for a new try, and an incomplete answer ends in an
 * exception.
 */
#include "pages/maintenance/CodeChangePage.h"

#include "widgets/CallSequence.h"
#include "satlib/SatLibrary.h"
#include "widgets/LastCall.h"
#include "device/Text.h"
#include "widgets/Controls.h"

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
    changeCodeCheck = new QCheckBox(QStringLiteral("Trocar Código de Ativação"), b);
    changeCodeCheck->setObjectName(QStringLiteral("CheckMudaCodigo"));
    column->addWidget(changeCodeCheck);
    currentCodeEdit = makePasswordEdit(QStringLiteral("EdtCodigo"), 32, b);
    emergencyCheck = new QCheckBox(QStringLiteral("Cód. de emergência"), b);
    emergencyCheck->setObjectName(QStringLiteral("Checkemergencia"));
    // Kept in a member, unlike the other labels, because emergencyToggled() rewrites its text and
    // colour.
    currentCodeLabel = makeBuddyLabel(QStringLiteral("Digite o Código de Ativação atual:"), currentCodeEdit, b);
    column->addWidget(currentCodeLabel);
    auto* row = new QHBoxLayout;
    row->addWidget(currentCodeEdit);
    row->addWidget(emergencyCheck);
    row->addStretch(1);
    column->addLayout(row);
    newCodeEdit = makePasswordEdit(QStringLiteral("EdtNovoCodigo"), 32, b);
    addLabelled(column, QStringLiteral("Digite o Novo Código de Ativação:"), newCodeEdit);
    newCodeConfirmEdit = makePasswordEdit(QStringLiteral("EdtNovoCodigo2"), 32, b);
    addLabelled(column, QStringLiteral("Confirme o Novo Código de Ativação:"), newCodeConfirmEdit);
    changeCodeButton = makeButton(QStringLiteral("BtnTrocarCod"), QStringLiteral("Trocar"), b);
    changeCodeButton->setDefault(true);
    column->addWidget(changeCodeButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(currentCodeEdit), static_cast<QWidget*>(newCodeEdit),
                       static_cast<QWidget*>(newCodeConfirmEdit)})
        w->setMaximumWidth(260);
    // Has to follow the creation of the last widget: setUnlocked() goes through member pointers
    // that have no value before that.
    setUnlocked(false);
    onClick(changeCodeCheck, [this] { changeCodeToggled(); });
    onClick(emergencyCheck, [this] { emergencyToggled(); });
    onClick(changeCodeButton, [this] { changeCode(); });
}

void CodeChangePage::pageShown()
{
    restoreLockState();
}

// The check boxes are left alone, so a box still ticked from before has the emptied fields
// unlocked when the page is shown.
void CodeChangePage::open()
{
    currentCodeEdit->clear();
    newCodeEdit->clear();
    newCodeConfirmEdit->clear();
}

void CodeChangePage::setUnlocked(bool unlocked)
{
    // The casts give the braced list one element type; with line edits, a check box and a button
    // mixed, the loop could not deduce it.
    for (QWidget* w : {static_cast<QWidget*>(currentCodeEdit), static_cast<QWidget*>(emergencyCheck),
                       static_cast<QWidget*>(newCodeEdit), static_cast<QWidget*>(newCodeConfirmEdit),
                       static_cast<QWidget*>(changeCodeButton)})
        w->setEnabled(unlocked);
}

void CodeChangePage::restoreLockState()
{
    setUnlocked(false);
    changeCodeButton->setText(QStringLiteral("Trocar"));
    if (changeCodeCheck->isChecked()) {
        setUnlocked(true);
        currentCodeEdit->setFocus();
    }
}

void CodeChangePage::changeCodeToggled()
{
    // Unlocking comes before the focus request, because Qt gives no focus to a disabled widget.
    setUnlocked(changeCodeCheck->isChecked());
    if (changeCodeCheck->isChecked())
        currentCodeEdit->setFocus();
}

void CodeChangePage::emergencyToggled()
{
    if (emergencyCheck->isChecked()) {
        currentCodeLabel->setText(QStringLiteral("Digite o Código de Ativação de Emergência:"));
        QPalette red = currentCodeLabel->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        currentCodeLabel->setPalette(red);
    } else {
        currentCodeLabel->setText(QStringLiteral("Digite o Código de Ativação atual:"));
        // An empty palette inherits the page's text colour again.
        currentCodeLabel->setPalette(QPalette());
    }
    // The accessible name follows the label's new text, so that a screen reader announces the kind
    // of code now asked for.
    currentCodeEdit->setAccessibleName(currentCodeLabel->text());
    currentCodeEdit->setFocus();
}

// The authorising code stays in its field, so only the new code and its confirmation have to be
// typed again.
void CodeChangePage::rejectNewCode(const QString& text)
{
    ctx.message(text);
    newCodeEdit->clear();
    newCodeConfirmEdit->clear();
    newCodeEdit->setFocus();
}

void CodeChangePage::changeCode()
{
    // A refusal ends here, before any call to the device. The check gets both texts as typed; they
    // are trimmed only afterwards.
    if (const std::optional<QString> refusal = newCodeRefusal(newCodeEdit->text(), newCodeConfirmEdit->text())) {
        rejectNewCode(*refusal);
        return;
    }
    const QString typedNewCode = trimBlanks(newCodeEdit->text());
    const QString typedConfirmation = trimBlanks(newCodeConfirmEdit->text());
    const int changeOption = codeChangeOption(emergencyCheck->isChecked());
    // The authorising code (current or emergency) has no length rule of its own.
    const QByteArray code = ansi(trimBlanks(currentCodeEdit->text()));
    // Named arrays, because the library gets raw pointers into them: they must live until run()
    // returns.
    const QByteArray newCode = ansi(typedNewCode);
    const QByteArray confCode = ansi(typedConfirmation);

    CallOptions options;
    // Asks run() to pass on an exception raised while the answer is handled. The catch below
    // relies on it to tell an incomplete answer from a refused change.
    options.letReactionErrorThrough = true;
    try {
        ctx.calls.run<SatFunction::TrocarCodigoDeAtivacao>(
            [&](auto fn, int session) {
                return fn(session, const_cast<char*>(code.constData()), changeOption,
                                                  const_cast<char*>(newCode.constData()),
                                                  const_cast<char*>(confCode.constData()));
            },
            [&](const AnswerFields& fields) {
                ctx.calls.commonMessage(fields);
                // Only "18000" counts as a change made. After any other code the three fields are
                // emptied, but both boxes and the lock stay as they are, ready for another try.
                if (fields[1] != "18000") {
                    currentCodeEdit->clear();
                    newCodeEdit->clear();
                    newCodeConfirmEdit->clear();
                    currentCodeEdit->setFocus();
                    return;
                }
                // setChecked() emits no clicked() signal, so each toggle handler is called by hand
                // to bring the label and the lock in line with its box.
                emergencyCheck->setChecked(false);
                emergencyToggled();
                changeCodeCheck->setChecked(false);
                changeCodeToggled();
                setUnlocked(false);
                currentCodeEdit->clear();
                newCodeEdit->clear();
                newCodeConfirmEdit->clear();
            },
            options);
    } catch (const AnswerFields::MissingField&) {
        // Whether the code changed cannot be told from such an answer: say so, and keep the fields.
        throw std::runtime_error(
            (QStringLiteral("Resposta do SAT incompleta: ") + fromUtf8(ctx.lastCall.answer)).toStdString());
    }
    update();
}
