#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Small builders for the controls the pages share, so every page names and labels them alike.
QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* makeEdit(const QString& objectName, QWidget* parent, int maxLength = 0);
// A masked CNPJ edit ("99.999.999/9999-99"): maskedDigits() gives its value without punctuation.
QLineEdit* makeCnpjEdit(const QString& objectName, QWidget* parent);
QString maskedDigits(const QLineEdit* edit);
// A read-only memo in the fixed-pitch font.
QPlainTextEdit* makeMemo(const QString& objectName, int pixelSize, QWidget* parent);
// A radio group: a titled box holding one radio button per item, side by side or stacked.
QGroupBox* makeRadioGroup(const QString& objectName, const QString& title, const QStringList& items,
                          bool sideBySide, QWidget* parent, QButtonGroup** group);
class QBoxLayout;
class QLabel;
// Adds a label above `field` (the label's buddy) to `layout`; returns the label.
QLabel* addLabelled(QBoxLayout* layout, const QString& label, QWidget* field);
