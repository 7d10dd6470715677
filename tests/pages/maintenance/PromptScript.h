#pragma once

#include "tests/harness/TestProgram.h"
#include "widgets/CodePromptDialog.h"

#include <QLineEdit>
#include <QPushButton>

// The activation code prompt, answered as a user would.
inline void confirmCode(TestProgram& program, const QString& code)
{
    program.ui.answerDialog(QStringLiteral("TFValida"), [code](QDialog& d) {
        auto& prompt = static_cast<CodePromptDialog&>(d);
        prompt.currentCodeEdit->setText(code);
        prompt.validateButton->click();
    });
}

// Closed by its title-bar close box, without "Validar".
inline void closePrompt(TestProgram& program)
{
    program.ui.answerDialog(QStringLiteral("TFValida"), [](QDialog& d) { d.close(); });
}
