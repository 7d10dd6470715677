/*
 * Checks the test-sale XML that testSaleXml builds in its two variants, and the messages
 * testDataRefusal gives for incomplete data. Whole documents are compared byte for byte with
 * fixture files; a value table then drives the production variant with unusual texts, where the
 * length shows that nothing was added or dropped. One test ties the variants together by turning
 * production into activation with a swap of the buyer. The refusal cases have a table of their own
 * and need no document.
 */
#include "tests/device/SaleFixtures.h"
#include "tests/harness/TestValues.h"
#include "device/TestSale.h"

#include <gtest/gtest.h>

namespace {

// 40 characters against the 7 of the empty dest element in the activation variant: this is the
// whole difference between the lengths 1256 and 1223.
const QString kProductionBuyer = QStringLiteral("<dest><CNPJ>16716114000172</CNPJ></dest>");

TestSaleData taxpayerOnly(const QString& cnpj)
{
    TestSaleData d;
    d.taxpayerCnpj = cnpj;
    return d;
}

TEST(TestSaleDocument, ActivationVariantIsTheExpectedDocument)
{
    const QString doc = testSaleXml(TestSaleKind::Activation, taxpayerOnly(kTaxpayerCnpj));
    EXPECT_EQ(doc.size(), 1223);
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-ativacao.xml"));
    EXPECT_TRUE(doc.contains(QStringLiteral("<dest/>")));
    EXPECT_FALSE(doc.contains(QStringLiteral("<dest>")));
}

TEST(TestSaleDocument, ActivationVariantIgnoresTheProductionValues)
{
    // The three extra values are filled in here, yet the result must equal the fixture that is
    // produced with them empty.
    const QString doc = testSaleXml(TestSaleKind::Activation, {.taxpayerCnpj = kTaxpayerCnpj,
                                                              .ie = QStringLiteral("149626224113"),
                                                              .cnpjSoftwareHouse = kCnpjSoftwareHouse,
                                                              .signature = QStringLiteral("ABC")});
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-ativacao.xml"));
}

TEST(TestSaleDocument, ProductionVariantIsTheExpectedDocument)
{
    const QString doc = testSaleXml(TestSaleKind::Production, kProductionData);
    EXPECT_EQ(doc.size(), 1256);
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-producao.xml"));
    EXPECT_EQ(doc.count(kProductionBuyer), 1);
    EXPECT_FALSE(doc.contains(QStringLiteral("<dest/>")));
}

// With the production values set to the activation variant's zeros, only the buyer differs:
// every other piece is the same in both.
TEST(TestSaleDocument, VariantsDifferOnlyInTheFourPlaces)
{
    const QString cnpj = kTaxpayerCnpj;
    const QString activation = testSaleXml(TestSaleKind::Activation, taxpayerOnly(cnpj));
    // Not const, because replace() below changes it in place, which is also why the inequality is
    // checked first. The zeros must have the lengths used in the activation variant (12, 14 and
    // 344), or the texts would differ in more than the buyer.
    QString production = testSaleXml(TestSaleKind::Production, {.taxpayerCnpj = cnpj,
                                                             .ie = QStringLiteral("000000000000"),
                                                             .cnpjSoftwareHouse = QStringLiteral("00000000000000"),
                                                             .signature = QString(344, QLatin1Char('0'))});
    EXPECT_NE(production, activation);
    EXPECT_EQ(production.replace(kProductionBuyer, QStringLiteral("<dest/>")), activation);
}

struct Inserted {
    const char* name;
    TestSaleData data;
    // Counted in UTF-16 units, as QString does, not in UTF-8 bytes.
    int length;
    const char* contains;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const Inserted& c, std::ostream* os) { *os << c.name; }

class TestSaleValues : public ::testing::TestWithParam<Inserted> {};

TEST_P(TestSaleValues, ValuesGoInVerbatim)
{
    const Inserted& c = GetParam();
    const QString doc = testSaleXml(TestSaleKind::Production, c.data);
    EXPECT_EQ(doc.size(), c.length);
    EXPECT_TRUE(doc.contains(QString::fromUtf8(c.contains))) << doc.toStdString();
}

// 872 is the length with the four values empty; each sum adds taxpayer CNPJ, IE, software house
// CNPJ and signature in that order. The zeros of the test above fit too: 872 + 14 + 12 + 14 + 344
// = 1256. The special characters count 9 because none is escaped, and the accented word counts 4
// although it takes 6 bytes in UTF-8.
const Inserted kInserted[] = {
    {"short_ie_not_padded",
     {kTaxpayerCnpj, QStringLiteral("123"), kCnpjSoftwareHouse, QStringLiteral("SIG")},
     872 + 14 + 3 + 14 + 3, "</CNPJ><IE>123</IE><cRegTribISSQN>"},
    {"xml_special_characters_unchanged",
     {kTaxpayerCnpj, QStringLiteral("1"), kCnpjSoftwareHouse,
      QStringLiteral("a&b<c>\"d'")},
     872 + 14 + 1 + 14 + 9, "<signAC>a&b<c>\"d'</signAC>"},
    {"empty_values_give_empty_elements", {}, 872, "<ide><CNPJ></CNPJ><signAC></signAC><numeroCaixa>"},
    {"accented_signature_kept", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Ação")},
     872 + 1 + 1 + 1 + 4, "<signAC>Ação</signAC>"},
};

INSTANTIATE_TEST_SUITE_P(Table, TestSaleValues, ::testing::ValuesIn(kInserted),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct DataCase {
    const char* name;
    TestSaleKind variant;
    TestSaleData data;
    // No value when the data is accepted, otherwise the exact message.
    std::optional<QString> refusal;
};

// The test dialog's checks, in its order: the first field that fails names the message.
TEST(TestDataRefusal, TheActivationTestTakesAValidCnpjTheProductionTestEachFieldFilled)
{
    // Its check digits, 81, are right; the same number ending in 82 makes the invalid case.
    const QString cnpj = QStringLiteral("11222333000181");
    // The production cases with one field missing keep the other three filled, so the message can
    // come from that field alone.
    const DataCase cases[] = {
        {"activation_valid", TestSaleKind::Activation, {cnpj, {}, {}, {}}, std::nullopt},
        {"activation_invalid", TestSaleKind::Activation, {QStringLiteral("11222333000182"), {}, {}, {}},
         QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"activation_empty", TestSaleKind::Activation, {}, QStringLiteral("CNPJ do Contribuinte inválido.")},
        // Production checks only that each field was filled.
        {"production_any_text", TestSaleKind::Production, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                        QStringLiteral("4")}, std::nullopt},
        {"production_all_empty", TestSaleKind::Production, {}, QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"production_no_ie", TestSaleKind::Production, {cnpj, {}, cnpj, QStringLiteral("a")},
         QStringLiteral("IE do Contribuinte inválido.")},
        {"production_no_sh", TestSaleKind::Production, {cnpj, QStringLiteral("1"), {}, QStringLiteral("a")},
         QStringLiteral("CNPJ da Software House inválido.")},
        {"production_no_signature", TestSaleKind::Production, {cnpj, QStringLiteral("1"), cnpj, {}},
         QStringLiteral("Assinatura não pode estar em branco.")},
    };
    for (const DataCase& c : cases)
        EXPECT_EQ(testDataRefusal(c.variant, c.data), c.refusal) << c.name;
}

} // namespace
