#pragma once

#include "tests/device/SaleFixtures.h"
#include "tests/harness/TestProgram.h"
#include "tests/harness/TestValues.h"

#include <QByteArray>
#include <QString>

#include <functional>

class EndToEndDataDialog;

// Starts the program on a fresh simulated device without its simulated waits.
MainWindow& startWithDevice(TestProgram& program);
// Activates the device for kTaxpayerCnpj with kActivationCode, straight through the library.
void activateDevice(TestProgram& program);

// The activation code prompt, answered with `code` and "Validar".
void answerCode(TestProgram& program, const QString& code = kActivationCode);
// The test data dialog: `fill` sets its fields, then "Ok" is pressed (unless `ok` is false:
// the dialog is then closed with its close box).
void answerTestData(TestProgram& program, std::function<void(EndToEndDataDialog&)> fill, bool ok = true);

// The lines of the memo.
QStringList memoLines(const MainWindow& w);
