/*
 * Builds the controls that pages and dialogs share and gives them their object names, masks, fonts
 * and the names a screen reader speaks. A label is tied to its field as buddy and its text is
 * copied into the field's accessible name; setLabelText() keeps the two in step. Choice lists get
 * their own accessibility interface from a factory that the first makeChoiceList() call registers
 * for the whole process. Two classes change key handling: the button acts on Enter, and the dialog
 * swallows Escape.
 */
#include "widgets/Controls.h"

#include "widgets/Fonts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QComboBox>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Enter presses the button that has the focus, as Space does. Qt lets only a dialog's buttons
// take Enter; elsewhere it went on to the page, which pressed its default button instead.
class FocusPressButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Key_Return is the main key and Key_Enter the one on the keypad, so both are tested.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = new FocusPressButton(caption, parent);
    button->setObjectName(objectName);
    // remove() changes the string in place, so it works on a copy: a caption "&Validar" keeps its
    // mnemonic on the button and is spoken as "Validar".
    QString accessible = caption;
    button->setAccessibleName(accessible.remove(QLatin1Char('&')));
    return button;
}

QLineEdit* makeEdit(const QString& objectName, QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // 0 keeps QLineEdit's own limit; passed on, it would let no character in.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

void setPasswordMask(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // Replaces any style sheet the edit already has.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
}

QLineEdit* makePasswordEdit(const QString& objectName, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    setPasswordMask(edit);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

MaskedEdit::MaskedEdit(const QString& objectName, const QString& mask, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(objectName);
    // The character after the semicolon stands for an empty place, so a blank CNPJ edit shows
    // "__.___.___/____-__".
    setInputMask(mask + QStringLiteral(";_"));
}

QString MaskedEdit::value() const
{
    // Digit places accept only the ASCII digits; everything else is punctuation or placeholder.
    QString digits;
    // text() keeps the mask's punctuation: with 123 typed into the CNPJ mask it holds "12.3" and
    // the remaining separators, and the loop gives "123".
    for (const QChar c : text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

void MaskedEdit::setValue(const QString& digits)
{
    // Separators are dropped first, so "12.345" and "12345" fill a CNPJ edit alike. Digits beyond
    // the mask's last place are cut off by the edit.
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
    // Each line of text stays one line on screen; a long one scrolls sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QGroupBox* makeRadioGroup(const QString& objectName, const QString& title, const QStringList& items,
                          bool sideBySide, QWidget* parent, QButtonGroup** group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    // A child of the box, so the pointer handed out through `group` is valid only while the box
    // lives.
    auto* buttons = new QButtonGroup(box);
    QBoxLayout* layout = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(objectName + QString::number(i));
        // The id is the item's position, so checkedId() gives an index into `items`, or -1 while
        // nothing is chosen. The object name ends in the same number, counted from 0.
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    // The stretch takes the spare width, which keeps the buttons together at the start of the row.
    if (sideBySide)
        layout->addStretch(1);
    if (group)
        *group = buttons;
    return box;
}

void onChoiceChanged(QButtonGroup* group, QObject* context, std::function<void()> react)
{
    // Moving from one item to another emits this twice, with false for the old button and true for
    // the new one; the test lets `react` run once. The connection ends when `context` is
    // destroyed.
    QObject::connect(group, &QButtonGroup::idToggled, context, [react = std::move(react)](int, bool checked) {
        if (checked)
            react();
    });
}

namespace {

// A choice list as assistive technology sees it: Qt's own names a list by its current item on
// this platform ("DHCP"), so a screen reader never said what the list is for. Here the name is
// the label's, the current item the value; the rest is what Qt's own offers (the popup list as
// its child, opening and closing the popup).
class AccessibleChoiceList : public QAccessibleWidget {
public:
    explicit AccessibleChoiceList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // What is typed into an editable list need not be one of its items, so there the value
        // comes from the edit.
        if (t == QAccessible::Value)
            return list()->isEditable() ? list()->lineEdit()->text() : list()->currentText();
        return QAccessibleWidget::text(t); // the name: the accessible name, else the buddy label
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // view() is the list inside the popup, so it is visible just while the popup is open.
        s.expanded = list()->view()->isVisible();
        return s;
    }
    // childCount(), child() and indexOfChild() must agree: 0 is the popup's list, and 1 is the
    // edit, which exists only in an editable list.
    int childCount() const override { return list()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QLineEdit* edit = list()->isEditable() ? list()->lineEdit() : nullptr;
        // The point comes in screen coordinates, while rect() is in the edit's own, hence the
        // mapping. The popup is not looked at, so a point over it gives null.
        if (edit && edit->rect().contains(edit->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString& action) const override
    {
        // tr() is called on QComboBox so that the text is looked up in that class's context, where
        // Qt's own translation has it.
        if (action == showMenuAction() || action == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return QString();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        // Both actions do the same: they toggle the popup from its present state.
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(object()); }
};

// Qt asks with the object's own class name and then with its base classes' names until a factory
// answers, so a class derived from QComboBox can arrive here under that name too. Null passes the
// question on to the next factory.
QAccessibleInterface* choiceListAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new AccessibleChoiceList(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

QComboBox* makeChoiceList(const QString& objectName, const QStringList& items, QWidget* parent)
{
    // Once, before the first list exists: the last factory installed is the first one asked.
    static const bool installed = (QAccessible::installFactory(choiceListAccessible), true);
    // The variable exists only for its initialiser, which a local static runs a single time.
    // installFactory() returns nothing, so the comma supplies the value.
    Q_UNUSED(installed);
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->addItems(items);
    // Adding items to an empty list makes the first one current, so the choice is cleared after
    // addItems(), not before.
    list->setCurrentIndex(-1);
    return list;
}

void CloseBoxDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog rejects itself on Escape, so the key is stopped before it gets there. Other keys go
    // on, among them Enter for the default button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QLabel* makeBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    if (buddy && buddy->objectName().size())
        label->setObjectName(QStringLiteral("lbl") + buddy->objectName());
    buddy->setAccessibleName(text);
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    // The field is read by its label's current text, not the one it was built with.
    if (QWidget* buddy = label->buddy())
        buddy->setAccessibleName(text);
}

QLabel* addLabelled(QBoxLayout* layout, const QString& label, QWidget* field)
{
    // The label's object name is made from the field's ("EdtCodigo" gives "lblEdtCodigo"), so the
    // field must have its name by now.
    QLabel* caption = makeBuddyLabel(label, field, field->parentWidget());
    layout->addWidget(caption);
    layout->addWidget(field);
    return caption;
}
