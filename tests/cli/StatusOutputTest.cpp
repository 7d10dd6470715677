/*
 * Checks how an answer's status fields turn into the lines of a listing and into a JSON object.
 * Both tables start from a raw answer, run it through readAnswer() and hand the resulting fields
 * to statusLines() or statusJson(), comparing both the result and the reason text. Most cases
 * change a few fields of the sample answer by index and state the expected result as a variation
 * of one whole sample. The two forms differ on an unreadable state: the listing keeps the lines
 * before it, while the JSON gives no object at all.
 */
#include "device/Answer.h"
#include "tests/harness/QtPrinters.h"
#include "cli/StatusOutput.h"
#include "device/StatusListing.h"
#include "tests/cli/StatusSamples.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// statusFields() with `changes` (field index -> value) applied; fields past 27 are added.
QList<QByteArray> fieldsWith(const QMap<int, QByteArray>& changes)
{
    // The keys count from the start of the whole answer, not from the first status field: 5 is
    // NSERIE, 15 is MT_TOTAL and 27 is ESTADO_OPERACAO.
    return withStatusFields(statusFields(), changes);
}

// Cases hold raw bytes rather than ready fields, so the splitting done by readAnswer() is
// exercised along with the output.
AnswerFields fieldsOf(const QByteArray& answer)
{
    return readAnswer(answer).fields;
}

// One row of the listing table. Lines and reason are checked independently, since a listing that
// stops early still has the lines before the stop.
struct ListingCase {
    std::string name;
    QByteArray answer;
    QStringList lines;
    QString reason; // empty: the listing is whole
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListingCase; a failure then shows the case name.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

std::vector<ListingCase> listingCases()
{
    // Fields 5 to 26 take one line each, so mid(0, 22) is everything before ESTADO_OPERACAO. In
    // the answer cut short only fields 5 and 6 exist, which leaves two lines and no reason:
    // missing fields are not an error, an unreadable state is.
    const QStringList whole = kStatusListing;
    return {
        {"real_answer", statusAnswer(), whole, QString()},
        {"state_not_a_number_ends_the_listing", statusAnswer(fieldsWith({{27, "X"}})), whole.mid(0, 22),
         QStringLiteral("Resposta do SAT ilegível: ESTADO_OPERACAO não é um número (\"X\").")},
        {"state_without_a_name_and_a_field_past_the_known_ones", statusAnswer(fieldsWith({{27, "7"}, {28, "EXTRA"}})),
         whole.mid(0, 22) + QStringList{QStringLiteral(" ESTADO_OPERACAO .. 7 (desconhecido)"),
                                        QStringLiteral(" CAMPO_28 ......... EXTRA")},
         QString()},
        {"answer_cut_short", "061407|10000|Resposta com sucesso|||900004019|DHCP", whole.mid(0, 2), QString()},
        {"no_field_after_the_message", "061407|10000|Resposta com sucesso||", {}, QString()},
    };
}

class StatusListingTable : public ::testing::TestWithParam<ListingCase> {};

TEST_P(StatusListingTable, GivesTheStatusPagesLinesAndWhyItStopped)
{
    const ListingCase& c = GetParam();
    QString reason;
    // The reason starts empty and is expected to stay so when the listing is whole.
    EXPECT_EQ(statusLines(fieldsOf(c.answer), &reason), c.lines);
    EXPECT_EQ(reason, c.reason);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cli, StatusListingTable, ::testing::ValuesIn(listingCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// The object of statusAnswer() with `changes` (label -> value) applied.
QJsonObject objectWith(const QMap<QString, QJsonValue>& changes)
{
    // Sizes are expected as byte counts: 260 MB is 260 * 1024 * 1024 = 272629760. The factors
    // start as doubles because 4 * 1024 * 1024 * 1024 = 4294967296 would overflow an int.
    QJsonObject o{
        {QStringLiteral("NSERIE"), QStringLiteral("900004019")},
        {QStringLiteral("TIPO_LAN"), QStringLiteral("DHCP")},
        {QStringLiteral("LAN_IP"), QStringLiteral("010.000.000.108")},
        {QStringLiteral("LAN_MAC"), QStringLiteral("30:40:03:19:19:40")},
        {QStringLiteral("LAN_MASK"), QStringLiteral("255.255.255.000")},
        {QStringLiteral("LAN_GW"), QStringLiteral("010.000.000.001")},
        {QStringLiteral("LAN_DNS_1"), QStringLiteral("010.000.000.001")},
        {QStringLiteral("LAN_DNS_2"), QStringLiteral("010.000.000.001")},
        {QStringLiteral("STATUS_LAN"), QStringLiteral("NÃO CONECTADO")},
        {QStringLiteral("NIVEL_BATERIA"), QStringLiteral("ALTO")},
        {QStringLiteral("MT_TOTAL"), 4.0 * 1024 * 1024 * 1024},
        {QStringLiteral("MT_USADA"), 260.0 * 1024 * 1024},
        {QStringLiteral("DH_ATUAL"), QStringLiteral("2015-09-12T11:33:21")},
        {QStringLiteral("VER_SB"), QStringLiteral("01.00.00")},
        {QStringLiteral("VER_LAYOUT"), QStringLiteral("00.06")},
        {QStringLiteral("ULTIMO_CF-E-SAT"), QStringLiteral("35150911222333000181599000040190000723645636")},
        {QStringLiteral("LISTA_INICIAL"), QStringLiteral("00000000000000000000000000000000000000000000")},
        {QStringLiteral("LISTA_FINAL"), QStringLiteral("00000000000000000000000000000000000000000000")},
        {QStringLiteral("DH_CFe"), QJsonValue::Null},
        {QStringLiteral("DH_ULTIMA"), QStringLiteral("2015-09-12T11:30:39")},
        {QStringLiteral("CERT_EMISSAO"), QStringLiteral("2015-07-08")},
        {QStringLiteral("CERT_VENCIMENTO"), QStringLiteral("2020-07-08")},
        {QStringLiteral("ESTADO_OPERACAO"),
         QJsonObject{{QStringLiteral("codigo"), 3}, {QStringLiteral("nome"), QStringLiteral("BLOQUEIO AUTONOMO")}}},
    };
    // insert() replaces the value of a label already there and adds a new one otherwise, which is
    // how CAMPO_28 gets in.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The name is a QJsonValue so that a code without a known name, such as 7, can carry null; the
// listing shows "desconhecido" for it instead.
QJsonValue state(int code, const QJsonValue& name)
{
    return QJsonObject{{QStringLiteral("codigo"), code}, {QStringLiteral("nome"), name}};
}

struct JsonCase {
    std::string name;
    QByteArray answer;
    // An empty optional differs from an empty object: it means that no JSON is given.
    std::optional<QJsonObject> object; // nothing: no object, for the reason in `reason`
    QString reason;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

std::vector<JsonCase> jsonCases()
{
    // Empty sizes and dates become null, while text that cannot be read is kept as it came:
    // 20151332250000 has 14 digits but month 13, day 32 and hour 25. The state is stricter, as
    // both "X" and an empty value leave no object. An answer cut short yields only the labels it
    // reached, without nulls for the rest.
    return {
        {"real_answer", statusAnswer(), objectWith({}), QString()},
        {"unblocked_state",
         statusAnswer(fieldsWith({{27, "0"}})),
         objectWith({{QStringLiteral("ESTADO_OPERACAO"), state(0, QStringLiteral("DESBLOQUEADO"))}}), QString()},
        {"memory_in_bytes_a_date_of_another_form_an_unnamed_state_and_an_extra_field",
         statusAnswer(fieldsWith({{15, "1870127104"}, {17, "2015091"}, {27, "7"}, {28, "EXTRA"}})),
         objectWith({{QStringLiteral("MT_TOTAL"), 1870127104.0},
                     {QStringLiteral("DH_ATUAL"), QStringLiteral("2015091")},
                     {QStringLiteral("ESTADO_OPERACAO"), state(7, QJsonValue::Null)},
                     {QStringLiteral("CAMPO_28"), QStringLiteral("EXTRA")}}),
         QString()},
        {"empty_sizes_and_dates_are_null",
         statusAnswer(fieldsWith({{16, ""}, {17, ""}, {26, ""}})),
         objectWith({{QStringLiteral("MT_USADA"), QJsonValue::Null},
                     {QStringLiteral("DH_ATUAL"), QJsonValue::Null},
                     {QStringLiteral("CERT_VENCIMENTO"), QJsonValue::Null}}),
         QString()},
        {"sizes_and_dates_that_cannot_be_read_stay_text",
         statusAnswer(fieldsWith({{15, "muito"}, {16, "12 XB"}, {25, "2015-07-08"}, {24, "20151332250000"}})),
         objectWith({{QStringLiteral("MT_TOTAL"), QStringLiteral("muito")},
                     {QStringLiteral("MT_USADA"), QStringLiteral("12 XB")},
                     {QStringLiteral("CERT_EMISSAO"), QStringLiteral("2015-07-08")},
                     {QStringLiteral("DH_ULTIMA"), QStringLiteral("20151332250000")}}),
         QString()},
        {"answer_cut_short", "061407|10000|Resposta com sucesso|||900004019",
         QJsonObject{{QStringLiteral("NSERIE"), QStringLiteral("900004019")}}, QString()},
        {"state_not_a_number", statusAnswer(fieldsWith({{27, "X"}})), std::nullopt,
         QStringLiteral("Resposta do SAT ilegível: ESTADO_OPERACAO não é um número (\"X\").")},
        {"state_empty", statusAnswer(fieldsWith({{27, ""}})), std::nullopt,
         QStringLiteral("Resposta do SAT ilegível: ESTADO_OPERACAO não é um número (\"\").")},
    };
}

class StatusJsonTable : public ::testing::TestWithParam<JsonCase> {};

TEST_P(StatusJsonTable, GivesTheWholeObjectOrWhyThereIsNone)
{
    const JsonCase& c = GetParam();
    QString reason;
    const std::optional<QJsonObject> object = statusJson(fieldsOf(c.answer), &reason);
    // ASSERT rather than EXPECT: on a mismatch the test ends here, so the comparison below never
    // dereferences an empty c.object.
    ASSERT_EQ(object.has_value(), c.object.has_value()) << reason.toStdString();
    if (object) {
        EXPECT_EQ(*object, *c.object) << QJsonDocument(*object).toJson().toStdString();
    }
    EXPECT_EQ(reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cli, StatusJsonTable, ::testing::ValuesIn(jsonCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

} // namespace
