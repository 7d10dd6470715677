/*
 * Lets the user give a signature either as text or as a file's path, with one edit serving both.
 * The radio group's checked button is the only record of the mode: fromFile() reads it, and
 * modeChanged() adapts the label and the browse button to it. Whoever takes the edit's content
 * must ask fromFile() to know what it means.
 */
#include "widgets/SignatureInput.h"

#include "platform/ModalInteraction.h"
#include "widgets/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignatureInput::SignatureInput(ModalInteraction& ui, const QString& browseTitle, int maxLength, QBoxLayout* column,
                               QWidget* parent)
    : QWidget(parent), ui_(ui), browseTitle_(browseTitle)
{
    auto* parts = new QVBoxLayout(this);
    // No margin and the column's own spacing: every part lies where it lay in the column.
    parts->setContentsMargins(0, 0, 0, 0);
    // The spacing is copied once, so the column's spacing must be set before this widget is built.
    parts->setSpacing(column->spacing());
    parts->addWidget(new QLabel(QStringLiteral("Assinatura do Aplicativo Comercial:"), this));
    modeGroup = makeRadioGroup(QStringLiteral("rgAssinatura"), QStringLiteral("Forma de envio:"),
                               {QStringLiteral("Texto"), QStringLiteral("Arquivo")}, true, this, &modeButtons);
    // Button 0 is "Texto" and button 1 "Arquivo", the id fromFile() tests for. The choice handler
    // is connected only at the end of the constructor, so the label and the hidden browse button
    // are set up by hand to match "Texto".
    modeButtons->button(0)->setChecked(true);
    parts->addWidget(modeGroup);
    edit = makeEdit(QStringLiteral("EdtAssinatura"), this, maxLength);
    label = makeBuddyLabel(QStringLiteral("Texto:"), edit, this);
    parts->addWidget(label);
    browseButton = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), this);
    browseButton->setFixedWidth(28);
    browseButton->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browseButton);
    parts->addLayout(row);
    column->addWidget(this);

    onChoiceChanged(modeButtons, this, [this] { modeChanged(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
}

bool SignatureInput::fromFile() const
{
    // With no button checked the id is -1, which counts as typed text.
    return modeButtons->checkedId() == 1;
}

void SignatureInput::modeChanged()
{
    // What was entered has no meaning in the other mode: a signature is not a path, nor a path a
    // signature.
    edit->clear();
    const bool fileMode = fromFile();
    setLabelText(label, fileMode ? QStringLiteral("Arquivo") : QStringLiteral("Texto"));
    browseButton->setVisible(fileMode);
}

void SignatureInput::browse()
{
    const QString file = ui_.openFileName(this, browseTitle_);
    // Cancelling the chooser gives an empty name and leaves the present path alone.
    if (!file.isEmpty())
        edit->setText(file);
}
