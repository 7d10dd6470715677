#pragma once

#include "TestSale.h"
#include "TestProgram.h"

#include <QByteArray>
#include <QString>

#include <functional>

class EndToEndDataDialog;

// A file of this folder's fixtures, as bytes.
QByteArray fixtureBytes(const char* name);
// A file of the answers recorded from real devices (one folder per library function).
QByteArray recordedBytes(const char* name);

// The production values of the expected production document (fixture venda-teste-producao.xml).
extern const DadosVendaTeste kProducao;

// The rule line the tests page draws around a CF-e.
inline const QString kRegua = QStringLiteral("------------------------------------------------------");

// The taxpayer the simulated device is activated for in these tests.
inline const QString kCnpjAtivado = QStringLiteral("11222333000181");
inline const QByteArray kCodigo = "12345678";

// Starts the program on a fresh simulated device without its simulated waits.
MainWindow& startWithDevice(TestProgram& program);
// Activates the device for kCnpjAtivado with kCodigo, straight through the library.
void activateDevice(TestProgram& program);

// The activation code prompt, answered with `code` and "Validar".
void answerCode(TestProgram& program, const QString& code = QString::fromLatin1(kCodigo));
// The test data dialog: `fill` sets its fields, then "Ok" is pressed (unless `ok` is false:
// the dialog is then closed with its close box).
void answerTestData(TestProgram& program, std::function<void(EndToEndDataDialog&)> fill, bool ok = true);

// The lines of the memo.
QStringList memoLines(const MainWindow& w);
