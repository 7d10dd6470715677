#include "SaleFixtures.h"
#include "TestValues.h"
#include "TestSale.h"

#include <gtest/gtest.h>

namespace {

const QString kDestProducao = QStringLiteral("<dest><CNPJ>16716114000172</CNPJ></dest>");

DadosVendaTeste soContribuinte(const QString& cnpj)
{
    DadosVendaTeste d;
    d.cnpjContribuinte = cnpj;
    return d;
}

TEST(GeraVendaTeste, ActivationVariantIsTheExpectedDocument)
{
    const QString doc = geravendateste(VendaTeste::Ativacao, soContribuinte(kCnpjContribuinte));
    EXPECT_EQ(doc.size(), 1223);
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-ativacao.xml"));
    EXPECT_TRUE(doc.contains(QStringLiteral("<dest/>")));
    EXPECT_FALSE(doc.contains(QStringLiteral("<dest>")));
}

TEST(GeraVendaTeste, ActivationVariantIgnoresTheProductionValues)
{
    const QString doc = geravendateste(VendaTeste::Ativacao, {.cnpjContribuinte = kCnpjContribuinte,
                                                              .ie = QStringLiteral("149626224113"),
                                                              .cnpjSoftwareHouse = kCnpjSoftwareHouse,
                                                              .assinatura = QStringLiteral("ABC")});
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-ativacao.xml"));
}

TEST(GeraVendaTeste, ProductionVariantIsTheExpectedDocument)
{
    const QString doc = geravendateste(VendaTeste::Producao, kProducao);
    EXPECT_EQ(doc.size(), 1256);
    EXPECT_EQ(doc.toUtf8(), fixtureBytes("venda-teste-producao.xml"));
    EXPECT_EQ(doc.count(kDestProducao), 1);
    EXPECT_FALSE(doc.contains(QStringLiteral("<dest/>")));
}

// With the production values set to the activation variant's zeros, only the buyer differs:
// every other piece is the same in both.
TEST(GeraVendaTeste, VariantsDifferOnlyInTheFourPlaces)
{
    const QString cnpj = kCnpjContribuinte;
    const QString ativacao = geravendateste(VendaTeste::Ativacao, soContribuinte(cnpj));
    QString producao = geravendateste(VendaTeste::Producao, {.cnpjContribuinte = cnpj,
                                                             .ie = QStringLiteral("000000000000"),
                                                             .cnpjSoftwareHouse = QStringLiteral("00000000000000"),
                                                             .assinatura = QString(344, QLatin1Char('0'))});
    EXPECT_NE(producao, ativacao);
    EXPECT_EQ(producao.replace(kDestProducao, QStringLiteral("<dest/>")), ativacao);
}

struct Inserted {
    const char* name;
    DadosVendaTeste dados;
    int length;
    const char* contains;
};
void PrintTo(const Inserted& c, std::ostream* os) { *os << c.name; }

class GeraVendaTesteValues : public ::testing::TestWithParam<Inserted> {};

TEST_P(GeraVendaTesteValues, ValuesGoInVerbatim)
{
    const Inserted& c = GetParam();
    const QString doc = geravendateste(VendaTeste::Producao, c.dados);
    EXPECT_EQ(doc.size(), c.length);
    EXPECT_TRUE(doc.contains(QString::fromUtf8(c.contains))) << doc.toStdString();
}

const Inserted kInserted[] = {
    {"short_ie_not_padded",
     {kCnpjContribuinte, QStringLiteral("123"), kCnpjSoftwareHouse, QStringLiteral("SIG")},
     872 + 14 + 3 + 14 + 3, "</CNPJ><IE>123</IE><cRegTribISSQN>"},
    {"xml_special_characters_unchanged",
     {kCnpjContribuinte, QStringLiteral("1"), kCnpjSoftwareHouse,
      QStringLiteral("a&b<c>\"d'")},
     872 + 14 + 1 + 14 + 9, "<signAC>a&b<c>\"d'</signAC>"},
    {"empty_values_give_empty_elements", {}, 872, "<ide><CNPJ></CNPJ><signAC></signAC><numeroCaixa>"},
    {"accented_signature_kept", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Ação")},
     872 + 1 + 1 + 1 + 4, "<signAC>Ação</signAC>"},
};

INSTANTIATE_TEST_SUITE_P(Table, GeraVendaTesteValues, ::testing::ValuesIn(kInserted),
                         [](const auto& info) { return std::string(info.param.name); });

struct DataCase {
    const char* name;
    VendaTeste variante;
    DadosVendaTeste dados;
    std::optional<QString> refusal;
};

// The test dialog's checks, in its order: the first field that fails names the message.
TEST(TestDataRefusal, TheActivationTestTakesAValidCnpjTheProductionTestEachFieldFilled)
{
    const QString cnpj = QStringLiteral("11222333000181");
    const DataCase cases[] = {
        {"activation_valid", VendaTeste::Ativacao, {cnpj, {}, {}, {}}, std::nullopt},
        {"activation_invalid", VendaTeste::Ativacao, {QStringLiteral("11222333000182"), {}, {}, {}},
         QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"activation_empty", VendaTeste::Ativacao, {}, QStringLiteral("CNPJ do Contribuinte inválido.")},
        // Production checks only that each field was filled.
        {"production_any_text", VendaTeste::Producao, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                        QStringLiteral("4")}, std::nullopt},
        {"production_all_empty", VendaTeste::Producao, {}, QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"production_no_ie", VendaTeste::Producao, {cnpj, {}, cnpj, QStringLiteral("a")},
         QStringLiteral("IE do Contribuinte inválido.")},
        {"production_no_sh", VendaTeste::Producao, {cnpj, QStringLiteral("1"), {}, QStringLiteral("a")},
         QStringLiteral("CNPJ da Software House inválido.")},
        {"production_no_signature", VendaTeste::Producao, {cnpj, QStringLiteral("1"), cnpj, {}},
         QStringLiteral("Assinatura não pode estar em branco.")},
    };
    for (const DataCase& c : cases)
        EXPECT_EQ(testDataRefusal(c.variante, c.dados), c.refusal) << c.name;
}

} // namespace
