#pragma once

#include "pages/activation/ActivationPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/SefazMessageDialog.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// The whole program on a simulated device that answers at once, its window shown so that the
// pages get their show events.
class MaintenanceProgram {
public:
    MaintenanceProgram()
    {
        program.addEmulator();
        program.addFile(BuildFlavor::current().libraryFiles.first() + QStringLiteral(".estado"),
                        "atrasoAtivacaoMs=0\natrasoAtualizacaoMs=0\n");
        w = &program.start();
        w->show();
        // isOpen, so that the focus a page gives can be seen.
        w->activateWindow();
        QApplication::processEvents();
    }

    EmulatorControl& device() { return program.device(); }

    // Puts the simulated device into service with `code`, through the activation page.
    void activate(const QString& code)
    {
        w->activationPageButton->click();
        w->activationPage->activationCodeEdit->setText(code);
        w->activationPage->activationCodeConfirmEdit->setText(code);
        w->activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
        w->activationPage->ufList->setCurrentIndex(w->activationPage->ufList->findText(QStringLiteral("SP")));
        program.ui.answerConfirm(true);
        program.ui.expectMessage(kActivated);
        w->activationPage->activateButton->click();
        ASSERT_TRUE(program.ui.queueEmpty());
        program.ui.clearShown();
    }

    // Scripts the boxes of `seen()` form; the tax authority box's text goes to `memo`.
    void expectBoxes(const QStringList& boxes, QString& memo)
    {
        for (const QString& box : boxes) {
            if (box.startsWith(QLatin1String("message: ")))
                program.ui.expectMessage(box.mid(9));
            else
                program.ui.answerDialog(QStringLiteral("TFMSefaz"),
                                        [this, &memo](QDialog&) { memo = w->sefazMessageDialog->messageMemo->toPlainText(); });
        }
    }

    // Every plain box carries the application title.
    void expectTitledMessages() const
    {
        for (const auto& shown : program.ui.shown) {
            if (shown.kind == QLatin1String("message")) {
                EXPECT_EQ(shown.caption, kTitle) << shown.text.toStdString();
            }
        }
    }

    // What was shown, in order: "message: text", "confirm: text" or "dialog: object name".
    QStringList seen() const
    {
        QStringList out;
        for (const auto& s : program.ui.shown)
            out << s.kind + QStringLiteral(": ") + s.text;
        return out;
    }

    TestProgram program;
    MainWindow* w = nullptr;
};
