/*
 * Builds the Qt controls the pages share, with their object names, limits, masks and fonts already
 * set. The caller's parent widget owns what is built, so callers hold plain pointers. MaskedEdit
 * keeps the digits apart from the punctuation its mask displays, and the CNPJ and IE builders
 * differ only in the mask they pass.
 */
#include "Widgets.h"

#include "Fonts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // remove() edits in place, so it works on a copy: the button shows "&Salvar" with its shortcut
    // while the accessible name is "Salvar".
    QString accessible = caption;
    button->setAccessibleName(accessible.remove(QLatin1Char('&')));
    return button;
}

QLineEdit* makeEdit(const QString& objectName, QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // Zero or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

MaskedEdit::MaskedEdit(const QString& objectName, const QString& mask, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(objectName);
    // The part after ";" makes "_" the mark of an unfilled place.
    setInputMask(mask + QStringLiteral(";_"));
}

// text() keeps the mask's punctuation, so "12.345" gives "12345"; a partly filled field gives
// fewer digits, not an error.
QString MaskedEdit::value() const
{
    // Digit places accept only the ASCII digits; everything else is punctuation or placeholder.
    QString digits;
    for (const QChar c : text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// Takes digits with or without punctuation; the mask puts its own back.
void MaskedEdit::setValue(const QString& digits)
{
    QString only;
    for (const QChar c : digits)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            only.append(c);
    setText(only);
}

MaskedEdit* makeCnpjEdit(const QString& objectName, QWidget* parent)
{
    return new MaskedEdit(objectName, QStringLiteral("99.999.999/9999-99"), parent);
}

MaskedEdit* makeIeEdit(const QString& objectName, QWidget* parent)
{
    return new MaskedEdit(objectName, QStringLiteral("999.999.999.999"), parent);
}

QPlainTextEdit* makeMemo(const QString& objectName, int pixelSize, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    memo->setFont(lucidaConsoleFont(pixelSize));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QGroupBox* makeRadioGroup(const QString& objectName, const QString& title, const QStringList& items,
                          bool sideBySide, QWidget* parent, QButtonGroup** group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    auto* buttons = new QButtonGroup(box);
    QBoxLayout* layout = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(objectName + QString::number(i));
        // The id is the item's index, so checkedId() is a position in items.
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    if (sideBySide)
        layout->addStretch(1);
    // group may be null. The box owns the button group, so this pointer must not outlive it.
    if (group)
        *group = buttons;
    return box;
}

#include "PageFrame.h"

#include <QLabel>

QLabel* addLabelled(QBoxLayout* layout, const QString& label, QWidget* field)
{
    QLabel* caption = makeBuddyLabel(label, field, field->parentWidget());
    layout->addWidget(caption);
    layout->addWidget(field);
    return caption;
}
