/*
 * Asks for the current code in a small fixed-size window that stays on top. The result travels
 * through confirmedCode_: ask() and showEvent() empty it, validate() fills it and closes the
 * dialog, and ask() returns what it then holds. No value therefore means the prompt was closed,
 * which is not the same as an empty code.
 */
#include "widgets/CodePromptDialog.h"

#include "widgets/Fonts.h"
#include "platform/ModalInteraction.h"
#include "widgets/PageFrame.h"
#include "device/Text.h"
#include "widgets/Controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CodePromptDialog::CodePromptDialog(QWidget* parent)
    : CloseBoxDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                 | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                 | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFValida"));
    setWindowTitle(QStringLiteral("SAT - VORLA (Valida Cód. Ativação)"));
    setModal(true);
    setFont(tahomaFont(11));
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // silver
    setPalette(bg);
    setFixedSize(372, 90);

    currentCodeEdit = makePasswordEdit(QStringLiteral("EdtCodigo"), 32, this);
    validateButton = makeButton(QStringLiteral("BtnTrocarCod"), QStringLiteral("Validar"), this);
    // Lets Enter in the edit validate: the key goes on to the dialog, which presses its default
    // button.
    validateButton->setDefault(true);
    validateButton->setAutoDefault(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação atual:"), currentCodeEdit);
    column->addWidget(validateButton, 0, Qt::AlignRight);

    connect(validateButton, &QPushButton::clicked, this, [this] { validate(); });
}

std::optional<QString> CodePromptDialog::ask(ModalInteraction& ui)
{
    // Emptied here as well as in showEvent(), so an earlier code cannot be returned if showModal()
    // comes back without a show.
    confirmedCode_.reset();
    ui.showModal(*this);
    return confirmedCode_;
}

void CodePromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened, not restored from minimised (a spontaneous show): what was typed stays.
    if (event->spontaneous())
        return;
    confirmedCode_.reset();
    currentCodeEdit->clear();
    // rect() starts at 0,0, so its centre is half the size, here (185, 44). With the free area's
    // centre at (959, 519) the window moves to (774, 475).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    currentCodeEdit->setFocus();
}

void CodePromptDialog::validate()
{
    // Stored before accept(), which ends the modal wait that ask() returns from.
    confirmedCode_ = trimBlanks(currentCodeEdit->text());
    accept();
}
