/*
 * Checks the check result as monitoring figures in two forms, Prometheus text and a JSON object,
 * both built from one CheckAnswers value: two device answers and the moment of the check. Two
 * tables drive the tests. A row alters numbered fields of a recorded status answer and derives its
 * expected result from one healthy result, so a row states just what differs. The fixtures pin the
 * time zone while a test body runs, because the timestamps come from local times. The JSON test
 * also compares its judged figures with the performance data in the line that evaluate writes.
 */
#include "cli/Metrics.h"
#include "tests/harness/QtPrinters.h"
#include "tests/cli/StatusSamples.h"
#include "device/Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The figures of a healthy device (the recorded status answer, unblocked) at 11:33:00 on the
// machine, three hours behind UTC, with the check taking 1.234 s: every figure, byte for byte.
const QString kHealthyFigures = QString::fromUtf8(R"(# HELP brevant_sat_respondeu 1 quando o SAT respondeu às duas consultas (ConsultarSAT e ConsultarStatusOperacional), 0 quando a verificação falhou.
# TYPE brevant_sat_respondeu gauge
brevant_sat_respondeu{numero_serie="900004019"} 1
# HELP brevant_sat_em_operacao 1 quando o SAT está em operação (ConsultarSAT respondeu 08000), 0 quando não.
# TYPE brevant_sat_em_operacao gauge
brevant_sat_em_operacao{numero_serie="900004019"} 1
# HELP brevant_sat_bloqueado 1 quando o SAT está bloqueado (ESTADO_OPERACAO diferente de 0), 0 quando desbloqueado.
# TYPE brevant_sat_bloqueado gauge
brevant_sat_bloqueado{numero_serie="900004019"} 0
# HELP brevant_sat_estado_operacao Estado de operação do SAT (ESTADO_OPERACAO: 0 desbloqueado, 1 bloqueio SEFAZ, 2 bloqueio contribuinte, 3 bloqueio autônomo, 4 bloqueio para desativação), com o nome no rótulo estado.
# TYPE brevant_sat_estado_operacao gauge
brevant_sat_estado_operacao{numero_serie="900004019",estado="DESBLOQUEADO"} 0
# HELP brevant_sat_certificado_vencimento_timestamp_seconds Vencimento do certificado do SAT (CERT_VENCIMENTO): 00:00 do dia, hora local, em segundos desde 1970.
# TYPE brevant_sat_certificado_vencimento_timestamp_seconds gauge
brevant_sat_certificado_vencimento_timestamp_seconds{numero_serie="900004019"} 1594177200
# HELP brevant_sat_ultima_comunicacao_timestamp_seconds Última comunicação do SAT com a SEFAZ (DH_ULTIMA, hora local), em segundos desde 1970.
# TYPE brevant_sat_ultima_comunicacao_timestamp_seconds gauge
brevant_sat_ultima_comunicacao_timestamp_seconds{numero_serie="900004019"} 1442068239
# HELP brevant_sat_memoria_total_bytes Memória do SAT (MT_TOTAL), em bytes.
# TYPE brevant_sat_memoria_total_bytes gauge
brevant_sat_memoria_total_bytes{numero_serie="900004019"} 4294967296
# HELP brevant_sat_memoria_usada_bytes Memória do SAT em uso (MT_USADA), em bytes.
# TYPE brevant_sat_memoria_usada_bytes gauge
brevant_sat_memoria_usada_bytes{numero_serie="900004019"} 272629760
# HELP brevant_sat_relogio_diferenca_seconds Relógio do SAT (DH_ATUAL) menos o relógio da máquina, em segundos: positivo quando o SAT está adiantado.
# TYPE brevant_sat_relogio_diferenca_seconds gauge
brevant_sat_relogio_diferenca_seconds{numero_serie="900004019"} 21
# HELP brevant_sat_verificacao_duracao_seconds Quanto tempo a verificação levou, em segundos.
# TYPE brevant_sat_verificacao_duracao_seconds gauge
brevant_sat_verificacao_duracao_seconds{numero_serie="900004019"} 1.234
)");

// A check that failed: "answered" as 0, no serial number to label it with.
const QString kFailedFigures = QString::fromUtf8(R"(# HELP brevant_sat_respondeu 1 quando o SAT respondeu às duas consultas (ConsultarSAT e ConsultarStatusOperacional), 0 quando a verificação falhou.
# TYPE brevant_sat_respondeu gauge
brevant_sat_respondeu 0
# HELP brevant_sat_verificacao_duracao_seconds Quanto tempo a verificação levou, em segundos.
# TYPE brevant_sat_verificacao_duracao_seconds gauge
brevant_sat_verificacao_duracao_seconds 1.234
)");

// kHealthyFigures with the sample line of `family` replaced by `sample`.
QString with(QString text, const char* family, const QString& sample)
{
    // The name must be followed by a brace or a space, so a longer name that merely begins with
    // this one is left alone. HELP and TYPE lines start with a hash sign and so never match. A
    // family that is not in the text leaves it unchanged.
    const QString name = QStringLiteral("brevant_sat_") + QLatin1String(family);
    // The text ends in a newline, so the split yields an empty last element, and the join puts
    // that final newline back. The comparison is byte for byte and depends on it.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(name + QLatin1Char('{')) || line.startsWith(name + QLatin1Char(' ')))
            line = sample;
    return lines.join(QLatin1Char('\n'));
}

// `text` without the three lines of each of `families`.
QString without(const QString& text, const QStringList& families)
{
    // Lines are copied unless they belong to a dropped family, which keeps the order of the rest
    // and the final newline.
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        bool drop = false;
        for (const QString& family : families) {
            const QString name = QStringLiteral("brevant_sat_") + family;
            // Only a labelled sample, with a brace after the name, is recognised. That suits the
            // healthy text, where each sample carries the serial number.
            drop = drop || line.startsWith(QStringLiteral("# HELP ") + name + QLatin1Char(' '))
                   || line.startsWith(QStringLiteral("# TYPE ") + name + QLatin1Char(' '))
                   || line.startsWith(name + QLatin1Char('{'));
        }
        if (!drop)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// kHealthyFigures with another serial number label.
QString serial(const QString& label)
{
    QString text = kHealthyFigures;
    // The label is inserted as given, so callers pass it already escaped in the way the text
    // format expects.
    const QString ours = QStringLiteral("numero_serie=\"900004019\"");
    // With no serial number, a sample that had only this label loses its braces too, while the
    // operating state keeps its other label: {numero_serie="900004019",estado="DESBLOQUEADO"}
    // becomes {estado="DESBLOQUEADO"}.
    if (label.isEmpty())
        return text.replace(QStringLiteral("{") + ours + QStringLiteral("}"), QString())
            .replace(ours + QLatin1Char(','), QString());
    return text.replace(ours, QStringLiteral("numero_serie=\"") + label + QLatin1Char('"'));
}

// The list from statusFields starts at field 5, so field n sits at index n - 5 and a cut of 28
// keeps fields 5 to 27. A cut of 21 keeps 16 entries, fields 5 to 20. The default change unblocks
// the recorded device through field 27. A caller's map replaces that default instead of adding to
// it, so rows that want an unblocked device repeat {27, "0"}.
Answer status(const QMap<int, QByteArray>& changes = {{27, "0"}}, int cut = 28)
{
    return readAnswer(statusAnswer(withStatusFields(statusFields(), changes).mid(0, cut - 5)));
}

// Stands for a call that brought no usable answer: only the reason is filled in and everything
// else keeps its default.
Answer none(const QString& reason)
{
    Answer r;
    r.reason = reason;
    return r;
}

// The query answer shared by the rows that are about the status answer; its 08000 is what makes
// em_operacao 1.
const Answer kInOperation = readAnswer("123456|08000|SAT em operação||");

// One row: the two answers a check collects and the whole text expected from them. The name is
// also used as the test's name.
struct Case {
    std::string name;
    Answer query;
    Answer status;
    QString expected;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The rows are built before a fixture exists, outside the fixed zone. They therefore hold finished
// text and parsed answers, and the check's date and time are made in the test body.
std::vector<Case> cases()
{
    return {
        {"healthy", kInOperation, status(), kHealthyFigures},
        // The recorded answer as the device gave it: autonomously blocked.
        {"blocked", kInOperation, status({}),
         with(with(kHealthyFigures, "bloqueado", "brevant_sat_bloqueado{numero_serie=\"900004019\"} 1"), "estado_operacao",
              "brevant_sat_estado_operacao{numero_serie=\"900004019\",estado=\"BLOQUEIO AUTONOMO\"} 3")},
        {"state_without_a_name", kInOperation, status({{27, "7"}}),
         with(with(kHealthyFigures, "bloqueado", "brevant_sat_bloqueado{numero_serie=\"900004019\"} 1"), "estado_operacao",
              "brevant_sat_estado_operacao{numero_serie=\"900004019\",estado=\"desconhecido\"} 7")},
        {"not_in_operation", readAnswer("123456|08098|SAT em processamento. Tente novamente.||"), status(),
         with(kHealthyFigures, "em_operacao", "brevant_sat_em_operacao{numero_serie=\"900004019\"} 0")},
        {"clock_behind", kInOperation, status({{27, "0"}, {17, "20150912113130"}}),
         with(kHealthyFigures, "relogio_diferenca_seconds", "brevant_sat_relogio_diferenca_seconds{numero_serie=\"900004019\"} -90")},
        // What is missing or unreadable is left out, never printed as 0; the rest stays.
        {"fields_from_21_missing", kInOperation, status({}, 21),
         without(kHealthyFigures, {"bloqueado", "estado_operacao", "certificado_vencimento_timestamp_seconds",
                             "ultima_comunicacao_timestamp_seconds"})},
        {"fields_unreadable", kInOperation,
         status({{27, "x"}, {26, ""}, {24, "2015-09-12"}, {16, "muito"}, {17, "20151312113321"}}),
         without(kHealthyFigures, {"bloqueado", "estado_operacao", "certificado_vencimento_timestamp_seconds",
                             "ultima_comunicacao_timestamp_seconds", "memoria_usada_bytes", "relogio_diferenca_seconds"})},
        {"memory_in_bytes", kInOperation, status({{27, "0"}, {15, "1000000"}, {16, "0"}}),
         with(with(kHealthyFigures, "memoria_total_bytes", "brevant_sat_memoria_total_bytes{numero_serie=\"900004019\"} 1000000"),
              "memoria_usada_bytes", "brevant_sat_memoria_usada_bytes{numero_serie=\"900004019\"} 0")},
        // The serial number: the format's escapes, no control character, a bounded label.
        {"serial_number_empty", kInOperation, status({{27, "0"}, {5, ""}}), serial(QString())},
        {"serial_number_hostile", kInOperation, status({{27, "0"}, {5, "9\"0\\0\n4\x1b[2J\x01\t\xc2\x9b\xff"}}),
         serial(QString::fromUtf8("9\\\"0\\\\0\\n4\xef\xbf\xbd[2J\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"))},
        {"serial_number_long", kInOperation, status({{27, "0"}, {5, QByteArray(60, '7')}}),
         serial(QString(37, QLatin1Char('7')) + QStringLiteral("..."))},
        // A check that failed says only that.
        {"status_refused", kInOperation, readAnswer("123456|10001|Código de ativação inválido||"), kFailedFigures},
        {"status_busy", kInOperation, none(QStringLiteral("SAT ocupado por outro processo")), kFailedFigures},
        {"status_unreadable", kInOperation, readAnswer(""), kFailedFigures},
        {"consulta_unreadable", none(QStringLiteral("Resposta do SAT ilegível: \"\"")), status(), kFailedFigures},
    };
}

// Timestamps are the device's local times as seconds since 1970: the zone is fixed, three hours
// behind UTC all year, while a test runs.
class FixedZone {
public:
    FixedZone()
    {
        // An unset variable and an empty one are different zones to the C library, so the two are
        // kept apart and restored as they were.
        if (qEnvironmentVariableIsSet("TZ"))
            saved_ = qgetenv("TZ");
        // In a POSIX zone string the offset counts westward, so 3 means UTC-3, and with no second
        // name there is no daylight saving. The tzset call makes the C library read the new value.
        qputenv("TZ", "<-03>3");
        ::tzset();
    }
    ~FixedZone()
    {
        // Puts back what the constructor found, so tests that run later in this process see the
        // machine's own zone.
        if (saved_)
            qputenv("TZ", *saved_);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<QByteArray> saved_;
};

// GoogleTest makes a new fixture for each test, so the zone is set before the body starts and
// restored after it ends, even when an expectation fails.
class Metrics : public ::testing::TestWithParam<Case> {
    FixedZone zone_;
};

TEST_P(Metrics, AreWrittenInPrometheusTextFormat)
{
    const Case& c = GetParam();
    // Built here, with the zone already fixed, so 11:33 means 14:33 UTC. The recorded device clock
    // reads 21 seconds later, which gives the difference of 21; a device at 11:31:30 gives -90.
    const CheckAnswers r{c.query, c.status, QDateTime(QDate(2015, 9, 12), QTime(11, 33))};
    const QString text = metricsText(r, 1234ms);
    EXPECT_EQ(text, c.expected);
    // A rule of its own beside the table: newline is the one control character allowed, so an
    // expected text that wrongly held another would still fail here.
    for (const QChar ch : text)
        EXPECT_TRUE(ch == QLatin1Char('\n') || !isControlCharacter(ch)) << c.name << ": " << int(ch.unicode());
}

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Metrics, ::testing::ValuesIn(cases()), [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(MetricsWithoutAnswers, SayOnlyThatTheDeviceDidNotAnswer)
{
    EXPECT_EQ(metricsTextWithoutAnswers(1234ms), kFailedFigures);
    // Milliseconds become seconds with the leading zeros kept: 5 ms is 0.005.
    EXPECT_TRUE(metricsTextWithoutAnswers(5ms).endsWith(QStringLiteral("brevant_sat_verificacao_duracao_seconds 0.005\n")));
}

// The same figures as one JSON object (for the Zabbix agent), at the same moment as the table
// above: the healthy device's whole object, then what each case changes.
QJsonObject healthyJson()
{
    // The days and the percentage follow from the other figures. From 2015-09-12 to 2020-07-08 are
    // 1761 days; 272629760 of 4294967296 bytes is 6.347 percent, given as 6.3; the last
    // communication was under three minutes before the check, so 0 days.
    return QJsonDocument::fromJson(R"({
        "respondeu": 1, "numero_serie": "900004019", "versao_sb": "01.00.00", "em_operacao": 1,
        "bloqueado": 0, "estado_operacao": 0,
        "certificado_vencimento_timestamp_seconds": 1594177200, "certificado_dias": 1761,
        "ultima_comunicacao_timestamp_seconds": 1442068239, "comunicacao_dias": 0,
        "memoria_total_bytes": 4294967296, "memoria_usada_bytes": 272629760, "memoria": 6.3,
        "relogio_diferenca_seconds": 21, "verificacao_duracao_seconds": 1.234})")
        .object();
}

// Works on its own copy, so one healthy object serves all rows. Values are replaced or added first
// and keys dropped afterwards, so a key named in both ends up absent.
QJsonObject changed(QJsonObject o, const QJsonObject& changes, const QStringList& dropped = {})
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        o.insert(it.key(), it.value());
    for (const QString& key : dropped)
        o.remove(key);
    return o;
}

// The complete object of a failed check. Comparing whole objects means a stray figure beside these
// three members fails the row.
QJsonObject failedJson(const QString& reason)
{
    return QJsonObject{{QStringLiteral("respondeu"), 0}, {QStringLiteral("motivo"), reason},
                       {QStringLiteral("verificacao_duracao_seconds"), 1.234}};
}

// Same shape as Case, with an object in place of the text.
struct JsonCase {
    std::string name;
    Answer query;
    Answer status;
    QJsonObject expected;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

// Memory with a total of 0 has no percentage, so that row drops memoria yet keeps both byte
// counts. In judged_figures the last communication is 7 days and 1 hour old and counts as 7, and
// 955 of 1000 bytes is 95.5 percent.
std::vector<JsonCase> jsonCases()
{
    const QJsonObject ok = healthyJson();
    return {
        {"healthy", kInOperation, status(), ok},
        {"blocked", kInOperation, status({}), changed(ok, {{"bloqueado", 1}, {"estado_operacao", 3}})},
        {"not_in_operation", readAnswer("123456|08098|SAT em processamento. Tente novamente.||"), status(),
         changed(ok, {{"em_operacao", 0}})},
        // Judged as verificar judges them: an expired certificate, a week without the tax
        // authority, nearly full memory, the clock behind.
        {"judged_figures", kInOperation,
         status({{27, "0"}, {26, "20150911"}, {24, "20150905103300"}, {15, "1000"}, {16, "955"}, {17, "20150912113130"}}),
         changed(ok, {{"certificado_vencimento_timestamp_seconds", 1441940400}, {"certificado_dias", -1},
                      {"ultima_comunicacao_timestamp_seconds", 1441459980}, {"comunicacao_dias", 7},
                      {"memoria_total_bytes", 1000}, {"memoria_usada_bytes", 955}, {"memoria", 95.5},
                      {"relogio_diferenca_seconds", -90}})},
        // What is missing or unreadable is left out, never given as 0; the rest stays.
        {"fields_unreadable", kInOperation,
         status({{27, "x"}, {26, ""}, {24, "2015-09-12"}, {16, "muito"}, {17, "20151312113321"}, {18, ""}}),
         changed(ok, {}, {"bloqueado", "estado_operacao", "certificado_vencimento_timestamp_seconds", "certificado_dias",
                          "ultima_comunicacao_timestamp_seconds", "comunicacao_dias", "memoria_usada_bytes", "memoria",
                          "relogio_diferenca_seconds", "versao_sb"})},
        {"no_memory_total", kInOperation, status({{27, "0"}, {15, "0"}}),
         changed(ok, {{"memoria_total_bytes", 0}}, {"memoria"})},
        {"fields_from_19_missing", kInOperation, status({}, 19),
         changed(ok, {}, {"bloqueado", "estado_operacao", "certificado_vencimento_timestamp_seconds", "certificado_dias",
                          "ultima_comunicacao_timestamp_seconds", "comunicacao_dias"})},
        // A hostile serial number stays the device's text: JSON escapes it.
        {"serial_number_hostile", kInOperation, status({{27, "0"}, {5, "9\"0\\0\n4\x1b[2J"}}),
         changed(ok, {{"numero_serie", QStringLiteral("9\"0\\0\n4\x1b[2J")}})},
        {"serial_number_empty", kInOperation, status({{27, "0"}, {5, ""}}), changed(ok, {}, {"numero_serie"})},
        // A check that failed says why, in the object.
        {"status_refused", kInOperation, readAnswer("123456|10001|Código de ativação inválido||"),
         failedJson(QStringLiteral("ConsultarStatusOperacional: 10001: Código de ativação inválido"))},
        {"status_busy", kInOperation, none(QStringLiteral("SAT ocupado por outro processo")),
         failedJson(QStringLiteral("ConsultarStatusOperacional: SAT ocupado por outro processo"))},
        {"both_unreadable", none(QStringLiteral("Resposta do SAT ilegível: \"\"")), readAnswer(""),
         failedJson(QStringLiteral("ConsultarSAT: Resposta do SAT ilegível: \"\"; ConsultarStatusOperacional: ")
                + readAnswer("").reason)},
    };
}

// Holds the zone for the JSON rows in the same way as the fixture of the text rows.
class MetricsJsonTable : public ::testing::TestWithParam<JsonCase> {
    FixedZone zone_;
};

TEST_P(MetricsJsonTable, GiveEveryFigureByItsName)
{
    const JsonCase& c = GetParam();
    const CheckAnswers r{c.query, c.status, QDateTime(QDate(2015, 9, 12), QTime(11, 33))};
    const QJsonObject o = metricsJson(r, 1234ms);
    EXPECT_EQ(o, c.expected) << QJsonDocument(o).toJson().toStdString();

    // The judged figures are verificar's performance data, to the same tenth.
    if (!o.contains(QStringLiteral("certificado_dias")) || !o.contains(QStringLiteral("memoria")))
        return;
    // The same answers and moment go through evaluate with default limits, so a change to how days
    // or percentages are computed in one place and not the other shows up here.
    const QString line = evaluate(r.query, r.status, r.now, CheckLimits{}).line;
    const auto perf = [&](const char* name) {
        // The name must follow a bar or a space, so the end of a longer name cannot match. The
        // minus sign is needed for an expired certificate (-1) and a slow clock (-90).
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("[| ]%1=(-?[0-9.]+)").arg(QLatin1String(name))).match(line);
        // NaN equals nothing, itself included, so a figure missing from the line fails the
        // comparison and cannot pass as 0.
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    EXPECT_EQ(o.value(QStringLiteral("certificado_dias")).toDouble(), perf("certificado_dias")) << line.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("comunicacao_dias")).toDouble(), perf("comunicacao_dias")) << line.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("memoria")).toDouble(), perf("memoria")) << line.toStdString();
    // The two outputs name the clock difference differently: relogio in the line,
    // relogio_diferenca_seconds in the object.
    EXPECT_EQ(o.value(QStringLiteral("relogio_diferenca_seconds")).toDouble(), perf("relogio")) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, MetricsJsonTable, ::testing::ValuesIn(jsonCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(MetricsJsonWithoutAnswers, SaysWhyAndHowLongItTook)
{
    // The reason is passed through unchanged as motivo, with no call's name before it, unlike the
    // reasons metricsJson takes from an answer.
    EXPECT_EQ(metricsJsonWithoutAnswers(QStringLiteral("Sem código de ativação."), 5ms),
              (QJsonObject{{QStringLiteral("respondeu"), 0}, {QStringLiteral("motivo"), QStringLiteral("Sem código de ativação.")},
                           {QStringLiteral("verificacao_duracao_seconds"), 0.005}}));
}

} // namespace
