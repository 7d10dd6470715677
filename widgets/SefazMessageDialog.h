#pragma once

#include <QDialog>

class AnswerFields;
class ModalInteraction;
class QPlainTextEdit;

// The tax authority's message box: created once, reused for the whole run.
class SefazMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit SefazMessageDialog(QWidget* parent = nullptr);
    QPlainTextEdit* messageMemo;
};

// Shows the tax authority's code and message of the answer when it has them: fields 3 and 4,
// or 4 and 5 when the return code begins with "130" or field 2 is a four-digit extra code.
// Never throws.
void showSefazMessage(const AnswerFields& fields, SefazMessageDialog& dialog, ModalInteraction& ui);
