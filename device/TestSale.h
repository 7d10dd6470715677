#pragma once

#include <QString>

#include <optional>

// Which end-to-end test the sale is for.
enum class TestSaleKind {
    Activation, // zeros for the software house, the signature and the IE; no buyer
    Production, // the values the user gave, and a fixed buyer
};

// The values inserted into the test sale, already trimmed by the caller. The activation test
// uses only `taxpayerCnpj`.
struct TestSaleData {
    QString taxpayerCnpj;
    QString ie;
    QString cnpjSoftwareHouse;
    QString signature;
};

// The fixed test sale in the device's sale input layout (data version 0.08), one line of text.
// Values go in character for character: nothing is escaped or checked.
QString testSaleXml(TestSaleKind kind, const TestSaleData& data);

// The checks of the test's data as typed (trimmed by the caller; `signature` is the signature's
// text, or the name of its file): the message of the first that fails, or nothing. The activation
// test takes a valid taxpayer's CNPJ; the production test only each field filled.
std::optional<QString> testDataRefusal(TestSaleKind kind, const TestSaleData& data);
