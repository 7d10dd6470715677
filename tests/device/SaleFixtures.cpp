/*
 * Reads fixture files from the folder fixed at build time and holds the values behind the expected
 * production document.
 */
#include "tests/device/SaleFixtures.h"

#include "tests/harness/TestValues.h"

#include <QFile>

#include <gtest/gtest.h>

// A missing file marks the test as failed but does not stop it; the caller gets empty bytes.
QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(BREVANT_SALE_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << name;
    return file.readAll();
}

// The signature's phrase has 46 characters; eight make 368, cut to exactly 344.
const TestSaleData kProductionData{
    .taxpayerCnpj = kTaxpayerCnpj,
    .ie = QStringLiteral("149626224113"),
    .cnpjSoftwareHouse = kCnpjSoftwareHouse,
    .signature = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT ").repeated(8).left(344),
};
