#pragma once

// What the tests share below the window (Qt Core only): the values they type, the texts they
// expect and the answers recorded from real devices. The texts are the tests' own copies of what
// the program shows, written out rather than taken from the program, so a changed text fails.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The application's title: the caption of the program's message boxes.
inline const QString kTitle = QStringLiteral("Vorla - Programa de Ativação S@T");
// What every page says of an activation code shorter than eight characters.
inline const QString kShortCode = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");
// What the activation page says once the device is activated.
inline const QString kActivated = QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.");
// The rule line drawn around a document in the tests page's memo and around a log's blocks.
inline const QString kRulerLine = QStringLiteral("------------------------------------------------------");

// The activation code the tests put the simulated device into service with.
inline const QString kActivationCode = QStringLiteral("12345678");
// The taxpayer the tests activate for and the software house they associate: valid CNPJs.
inline const QString kTaxpayerCnpj = QStringLiteral("11222333000181");
inline const QString kCnpjSoftwareHouse = QStringLiteral("16716114000172");

// A file of the answers recorded from real devices (one folder per library function).
inline QByteArray recordedBytes(const char* name)
{
    QFile file(QStringLiteral(BREVANT_REAL_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no recorded answers " << name;
    return file.readAll();
}
