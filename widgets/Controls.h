#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QLineEdit>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// An edit with an input mask of digit places; value() is the digits typed, without the mask's
// punctuation and placeholders, so an incomplete mask gives a shorter value.
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    MaskedEdit(const QString& objectName, const QString& mask, QWidget* parent);
    QString value() const;
    // Fills the digit places from the left with the digits of `digits`.
    void setValue(const QString& digits);
};

// Small builders for the controls the pages share, so every page names and labels them alike.
QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* makeEdit(const QString& objectName, QWidget* parent, int maxLength = 0);
// Every character of the edit shows as "*".
void setPasswordMask(QLineEdit* edit);
// An edit whose characters show as "*"; maxLength 0 leaves it without a limit.
QLineEdit* makePasswordEdit(const QString& objectName, int maxLength, QWidget* parent);
// A masked edit of digits (CNPJ, state registration): the mask's punctuation is shown but is
// not part of its value.
MaskedEdit* makeCnpjEdit(const QString& objectName, QWidget* parent); // 99.999.999/9999-99
MaskedEdit* makeIeEdit(const QString& objectName, QWidget* parent);   // 999.999.999.999
// A read-only memo in the fixed-pitch font.
QPlainTextEdit* makeMemo(const QString& objectName, int pixelSize, QWidget* parent);
// A radio group: a titled box holding one radio button per item, side by side or stacked.
QGroupBox* makeRadioGroup(const QString& objectName, const QString& title, const QStringList& items,
                          bool sideBySide, QWidget* parent, QButtonGroup** group);
// Runs `react` when another item of the group becomes the chosen one, however it was chosen (a
// click, the arrow keys, a screen reader's "Toggle"); a click on the chosen item runs nothing.
void onChoiceChanged(QButtonGroup* group, QObject* context, std::function<void()> react);
class QComboBox;
// A list of fixed items to choose from, with nothing chosen. Screen readers name it by its
// label (its buddy), as they do an edit, and read the chosen item as its value.
QComboBox* makeChoiceList(const QString& objectName, const QStringList& items, QWidget* parent);

// A dialog that only its close box closes: it has no cancel button, so Escape does nothing.
class CloseBoxDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class QBoxLayout;
class QLabel;
// The label of a labelled edit, with the edit as its buddy (screen readers name the edit by it).
QLabel* makeBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);
// Changes a label's text, and with it the accessible name of the field it labels.
void setLabelText(QLabel* label, const QString& text);
// Adds a label above `field` (the label's buddy) to `layout`; returns the label.
QLabel* addLabelled(QBoxLayout* layout, const QString& label, QWidget* field);
