/*
 * Tests how a monitoring check judges a device's answers, in-process and with no device or command
 * line. Small builders turn bytes into the two answers that evaluate takes, together with a fixed
 * time and a set of limits. A table pairs such inputs with the expected state and the complete
 * output line, and one parameterised test compares both. The rows start from a device in good
 * order at kNow and spell out only what differs, so a change to that baseline or to the shared
 * text constants shifts many expected lines at once.
 */
#include "tests/harness/QtPrinters.h"
#include "cli/MonitoringCheck.h"
#include "tests/harness/StatusAnswers.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// The machine's time of every evaluation: away from the change of summer time in most zones.
const QDateTime kNow(QDate(2024, 7, 10), QTime(12, 0));

// A status answer of a device in good order at kNow, with `changes` (field index -> value)
// applied; fields from `cut` on are left out.
Answer status(const QMap<int, QByteArray>& changes = {}, int cut = 28)
{
    const QList<QByteArray> f = withStatusFields(healthyStatusFields(kNow), changes);
    // The keys of `changes` are positions in the whole answer, while the list f starts after the
    // five fields of the head, hence cut - 5. The default 28 keeps 23 entries, fields 5 to 27. A
    // cut of 17 keeps 12, fields 5 to 16, which ends after the two memory fields and leaves out
    // the clock, the last communication, the certificate and the state.
    return readAnswer(statusAnswerOf(f.mid(0, cut - 5), kHealthyStatusHead));
}

// Reads raw bytes as they stand, for ConsultarSAT answers and for status answers that are refused,
// malformed or empty.
Answer answer(const QByteArray& bytes)
{
    return readAnswer(bytes);
}

// A call that gave no answer, for `reason`.
Answer none(const QString& reason)
{
    // Only the reason is set; the rest keeps what a default Answer holds. The expected line shows
    // the reason behind the name of the call.
    Answer r;
    r.reason = reason;
    return r;
}

const Answer kInOperation = answer("123456|08000|SAT em operação||");

// The parts of the line of a device in good order, each after the worse ones.
const QString kInOperationPart = QStringLiteral("em operação");
const QString kUnblockedPart = QStringLiteral("desbloqueado");
const QString kCertificatePart = QStringLiteral("certificado vence em 400 dias");
// The text for people has a decimal comma; the same number in the data below has a point.
const QString kCommunicationPart = QStringLiteral("última comunicação com a SEFAZ há 0,0 dias");
const QString kMemoryPart = QStringLiteral("memória 6,3 % usada");
const QString kClockPart = QStringLiteral("relógio do SAT certo");
// Performance data as monitoring plugins write it: value;warning;critical;minimum;maximum. The
// range 30: alerts below 30 and 0: below 0, so 30 days are still Ok, 0 days a Warning and -3 days
// Critical.
const QString kCertificateData = QStringLiteral("certificado_dias=400;30:;0:");
// A limit without a colon alerts above it: 3.0 days pass, 3.1 warn and 8.0 are critical.
const QString kCommunicationData = QStringLiteral("comunicacao_dias=0.0;3;7");
const QString kMemoryData = QStringLiteral("memoria=6.3%;80;95;0;100");
// A two-sided range: a clock 300 s behind is still inside, one 600 s ahead is outside and warns.
// No critical limit follows.
const QString kClockData = QStringLiteral("relogio=0s;-300:300");

// Composes an expected line. Without data the bar is left out too, as in the rows where the status
// call gave no usable answer.
QString line(const QString& state, const QStringList& parts, const QStringList& data)
{
    QString l = QStringLiteral("SAT ") + state + QStringLiteral(" - ") + parts.join(QStringLiteral("; "));
    return data.isEmpty() ? l : l + QStringLiteral(" | ") + data.join(QLatin1Char(' '));
}

// One row: the two device answers and the limits that go in, the state and line that must come
// out. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Case {
    std::string name;
    Answer query;
    Answer status;
    // An empty {} in a row means the default limits, which show up in the expected data as 30 and
    // 0, 3 and 7, 80 and 95, and 300.
    CheckLimits limits;
    MonitorState state;
    QString line;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Default limits with a single one replaced, chosen by a pointer to member. Setting
// certificateWarning to 5 turns the data into 10;5:;0: and a certificate with 10 days left from
// Warning to Ok.
CheckLimits with(double CheckLimits::*value, double limit)
{
    CheckLimits l;
    l.*value = limit;
    return l;
}

// The order within an expected line matters. Findings come first, Critical ahead of Unknown, and
// the parts in good order follow as operation, block state, certificate, communication, memory,
// clock. A Critical finding decides the state even beside an Unknown one: state 2 with the date
// 20AB0101 gives CRITICAL, the block first and the unreadable date second. The data keeps the
// order certificate, communication, memory, clock whatever the findings are.
std::vector<Case> cases()
{
    // For rows in which all four values can be read, including a blocked device or one out of
    // operation, as neither state has a number in the data. A value that cannot be read loses its
    // entry instead of showing a zero: a memory total of 0 MB leaves only certificate,
    // communication and clock.
    const QStringList okData = {kCertificateData, kCommunicationData, kMemoryData, kClockData};
    // Several limits are tested at the edge. Three days and one hour are about 3.04 days, rounded
    // to 3.0 and Ok; three days and three hours are 3.125, rounded to 3.1 and a Warning. In device
    // texts a bar becomes a slash and a control character or line separator a space, because a raw
    // bar would open the data and a line break would end the line. Long texts are cut with the
    // dots counted: 7 characters of code and colon, 90 of x and 3 dots make 100; 37 of y and 3
    // dots make 40.
    return {
        {"ok", kInOperation, status(), {}, Ok,
         line("OK", {kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart, kClockPart}, okData)},
        // The certificate.
        {"certificate_10_days_from_expiry", kInOperation, status({{26, statusDay(kNow.date().addDays(10))}}), {}, Warning,
         line("WARNING",
              {"certificado vence em 10 dias", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=10;30:;0:", kCommunicationData, kMemoryData, kClockData})},
        {"certificate_10_days_with_a_lower_limit", kInOperation, status({{26, statusDay(kNow.date().addDays(10))}}),
         with(&CheckLimits::certificateWarning, 5), Ok,
         line("OK", {kInOperationPart, kUnblockedPart, "certificado vence em 10 dias", kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=10;5:;0:", kCommunicationData, kMemoryData, kClockData})},
        {"certificate_at_the_warning_limit", kInOperation, status({{26, statusDay(kNow.date().addDays(30))}}), {}, Ok,
         line("OK", {kInOperationPart, kUnblockedPart, "certificado vence em 30 dias", kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=30;30:;0:", kCommunicationData, kMemoryData, kClockData})},
        {"certificate_expires_today", kInOperation, status({{26, statusDay(kNow.date())}}), {}, Warning,
         line("WARNING", {"certificado vence hoje", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=0;30:;0:", kCommunicationData, kMemoryData, kClockData})},
        {"certificate_expired", kInOperation, status({{26, statusDay(kNow.date().addDays(-3))}}), {}, Critical,
         line("CRITICAL", {"certificado vencido há 3 dias", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=-3;30:;0:", kCommunicationData, kMemoryData, kClockData})},
        {"certificate_critical_10_days_before", kInOperation, status({{26, statusDay(kNow.date().addDays(9))}}),
         with(&CheckLimits::certificateCritical, 10), Critical,
         line("CRITICAL", {"certificado vence em 9 dias", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {"certificado_dias=9;30:;10:", kCommunicationData, kMemoryData, kClockData})},
        // The last communication, in days rounded to a tenth before it is compared.
        {"no_communication_for_8_days", kInOperation, status({{24, statusStamp(kNow.addDays(-8))}}), {}, Critical,
         line("CRITICAL",
              {"última comunicação com a SEFAZ há 8,0 dias", kInOperationPart, kUnblockedPart, kCertificatePart, kMemoryPart, kClockPart},
              {kCertificateData, "comunicacao_dias=8.0;3;7", kMemoryData, kClockData})},
        {"no_communication_for_4_days", kInOperation, status({{24, statusStamp(kNow.addDays(-4))}}), {}, Warning,
         line("WARNING",
              {"última comunicação com a SEFAZ há 4,0 dias", kInOperationPart, kUnblockedPart, kCertificatePart, kMemoryPart, kClockPart},
              {kCertificateData, "comunicacao_dias=4.0;3;7", kMemoryData, kClockData})},
        {"communication_3_days_and_an_hour_ago_rounds_to_the_limit", kInOperation,
         status({{24, statusStamp(kNow.addSecs(-(3 * 86400 + 3600)))}}), {}, Ok,
         line("OK",
              {kInOperationPart, kUnblockedPart, kCertificatePart, "última comunicação com a SEFAZ há 3,0 dias", kMemoryPart, kClockPart},
              {kCertificateData, "comunicacao_dias=3.0;3;7", kMemoryData, kClockData})},
        {"communication_3_days_and_3_hours_ago", kInOperation, status({{24, statusStamp(kNow.addSecs(-(3 * 86400 + 3 * 3600)))}}),
         {}, Warning,
         line("WARNING",
              {"última comunicação com a SEFAZ há 3,1 dias", kInOperationPart, kUnblockedPart, kCertificatePart, kMemoryPart, kClockPart},
              {kCertificateData, "comunicacao_dias=3.1;3;7", kMemoryData, kClockData})},
        // The memory.
        {"memory_96_percent", kInOperation, status({{15, "1000 MB"}, {16, "960 MB"}}), {}, Critical,
         line("CRITICAL", {"memória 96,0 % usada", kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kClockPart},
              {kCertificateData, kCommunicationData, "memoria=96.0%;80;95;0;100", kClockData})},
        {"memory_in_bytes_85_percent", kInOperation, status({{15, "1000000"}, {16, "850000"}}), {}, Warning,
         line("WARNING", {"memória 85,0 % usada", kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kClockPart},
              {kCertificateData, kCommunicationData, "memoria=85.0%;80;95;0;100", kClockData})},
        {"memory_at_the_warning_limit", kInOperation, status({{15, "1000 KB"}, {16, "800 KB"}}), {}, Ok,
         line("OK", {kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, "memória 80,0 % usada", kClockPart},
              {kCertificateData, kCommunicationData, "memoria=80.0%;80;95;0;100", kClockData})},
        {"memory_total_zero", kInOperation, status({{15, "0 MB"}}), {}, Unknown,
         line("UNKNOWN", {"MT_TOTAL ilegível (\"0 MB\")", kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kClockPart},
              {kCertificateData, kCommunicationData, kClockData})},
        // The state.
        {"blocked", kInOperation, status({{27, "1"}}), {}, Critical,
         line("CRITICAL", {"BLOQUEIO SEFAZ", kInOperationPart, kCertificatePart, kCommunicationPart, kMemoryPart, kClockPart}, okData)},
        {"state_without_a_name", kInOperation, status({{27, "9"}}), {}, Critical,
         line("CRITICAL",
              {"estado de operação desconhecido (9)", kInOperationPart, kCertificatePart, kCommunicationPart, kMemoryPart, kClockPart},
              okData)},
        // The device's clock.
        {"clock_10_minutes_ahead", kInOperation, status({{17, statusStamp(kNow.addSecs(600))}}), {}, Warning,
         line("WARNING",
              {"relógio do SAT adiantado 600 s", kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart},
              {kCertificateData, kCommunicationData, kMemoryData, "relogio=600s;-300:300"})},
        {"clock_5_minutes_behind_at_the_limit", kInOperation, status({{17, statusStamp(kNow.addSecs(-300))}}), {}, Ok,
         line("OK",
              {kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart, "relógio do SAT atrasado 300 s"},
              {kCertificateData, kCommunicationData, kMemoryData, "relogio=-300s;-300:300"})},
        {"clock_with_a_wider_limit", kInOperation, status({{17, statusStamp(kNow.addSecs(600))}}),
         with(&CheckLimits::clockWarning, 900), Ok,
         line("OK",
              {kInOperationPart, kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart, "relógio do SAT adiantado 600 s"},
              {kCertificateData, kCommunicationData, kMemoryData, "relogio=600s;-900:900"})},
        // ConsultarSAT.
        {"not_in_operation", answer("1|08099|Erro desconhecido||"), status(), {}, Critical,
         line("CRITICAL",
              {"SAT fora de operação (08099: Erro desconhecido)", kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart,
               kClockPart},
              okData)},
        {"consulta_without_an_answer", none(QStringLiteral("A DLL do SAT não devolveu resposta a \"ConsultarSAT\".")),
         status(), {}, Unknown,
         line("UNKNOWN",
              {"ConsultarSAT: A DLL do SAT não devolveu resposta a \"ConsultarSAT\".", kUnblockedPart, kCertificatePart,
               kCommunicationPart, kMemoryPart, kClockPart},
              okData)},
        // ConsultarStatusOperacional without its answer: no data.
        {"empty_answer", kInOperation, answer(""), {}, Unknown,
         line("UNKNOWN", {"ConsultarStatusOperacional: Resposta do SAT ilegível: \"\"", kInOperationPart}, {})},
        {"wrong_code", kInOperation, answer("1|10001|Código de ativação inválido||"), {}, Unknown,
         line("UNKNOWN", {"ConsultarStatusOperacional: 10001: Código de ativação inválido", kInOperationPart}, {})},
        {"status_without_an_answer_and_not_in_operation", answer("1|08099|Erro desconhecido||"),
         none(QStringLiteral("SAT ocupado por outro processo")), {}, Critical,
         line("CRITICAL",
              {"SAT fora de operação (08099: Erro desconhecido)",
               "ConsultarStatusOperacional: SAT ocupado por outro processo"},
              {})},
        // Values that cannot be read: what can be read is still judged.
        {"date_that_cannot_be_read", kInOperation, status({{26, "20AB0101"}}), {}, Unknown,
         line("UNKNOWN",
              {"CERT_VENCIMENTO ilegível (\"20AB0101\")", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {kCommunicationData, kMemoryData, kClockData})},
        {"a_known_fault_outweighs_what_cannot_be_read", kInOperation, status({{26, "20AB0101"}, {27, "2"}}), {},
         Critical,
         line("CRITICAL",
              {"BLOQUEIO CONTRIBUINTE", "CERT_VENCIMENTO ilegível (\"20AB0101\")", kInOperationPart, kCommunicationPart, kMemoryPart,
               kClockPart},
              {kCommunicationData, kMemoryData, kClockData})},
        {"answer_cut_after_the_memory", kInOperation, status({}, 17), {}, Unknown,
         line("UNKNOWN",
              {"ESTADO_OPERACAO ausente na resposta", "CERT_VENCIMENTO ausente na resposta",
               "DH_ULTIMA ausente na resposta", "DH_ATUAL ausente na resposta", kInOperationPart, kMemoryPart},
              {kMemoryData})},
        // The device's texts cannot break the line or start its data.
        {"a_text_that_would_break_the_line", answer("1|08099|Erro\nde|linha||"), status({{27, "9"}}), {}, Critical,
         line("CRITICAL",
              {"SAT fora de operação (08099: Erro de)", "estado de operação desconhecido (9)", kCertificatePart,
               kCommunicationPart, kMemoryPart, kClockPart},
              okData)},
        {"a_bar_in_an_unreadable_answer", kInOperation, answer("x|y"), {}, Unknown,
         line("UNKNOWN", {"ConsultarStatusOperacional: Resposta do SAT ilegível: \"x/y\"", kInOperationPart}, {})},
        // Escape sequences, C1 controls and line separators reach no terminal or web console.
        {"controls_of_every_kind", answer("1|08099|A\x1b[31mB\xc2\x9b" "2JC\xe2\x80\xa8" "D\xc2\x85" "E\x7f" "F||"),
         status(), {}, Critical,
         line("CRITICAL",
              {"SAT fora de operação (08099: A [31mB 2JC D E F)", kUnblockedPart, kCertificatePart, kCommunicationPart, kMemoryPart,
               kClockPart},
              okData)},
        // However long the device's texts, the performance data stays on the line.
        {"a_long_message_is_cut", answer("1|08099|" + QByteArray(5000, 'x') + "||"), status({{26, QByteArray(300, 'y')}}),
         {}, Critical,
         line("CRITICAL",
              {"SAT fora de operação (08099: " + QString(90, QLatin1Char('x')) + "...)",
               "CERT_VENCIMENTO ilegível (\"" + QString(37, QLatin1Char('y')) + "...\")", kUnblockedPart, kCommunicationPart,
               kMemoryPart, kClockPart},
              {kCommunicationData, kMemoryData, kClockData})},
        // A device not yet activated answers its certificate dates empty: said as such.
        {"no_certificate_yet", kInOperation, status({{25, ""}, {26, ""}}), {}, Unknown,
         line("UNKNOWN",
              {"sem certificado: SAT não ativado?", kInOperationPart, kUnblockedPart, kCommunicationPart, kMemoryPart, kClockPart},
              {kCommunicationData, kMemoryData, kClockData})},
    };
}

class CheckEvaluation : public ::testing::TestWithParam<Case> {};

TEST_P(CheckEvaluation, GivesTheStateAndTheWholeLine)
{
    const Case& c = GetParam();
    // The time is an argument, so the day counts and ages in the table do not depend on when the
    // test runs.
    const CheckResult v = evaluate(c.query, c.status, kNow, c.limits);
    // Whole strings are compared, so a change of wording, order or data fails here. A wrong line
    // does not keep the state from being checked as well.
    EXPECT_EQ(v.line, c.line);
    EXPECT_EQ(v.state, c.state);
}

// Rows are listed by name instead of by index. The prefix makes the suite Cli/CheckEvaluation,
// which keeps it apart from the plain CheckEvaluation test below.
INSTANTIATE_TEST_SUITE_P(Cli, CheckEvaluation, ::testing::ValuesIn(cases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// A message made without evaluate, such as one for a bad option value, has to keep to one line as
// well: the bar in a|b turns into a slash, the line break before c into a space, and no data
// follows.
TEST(CheckEvaluation, ACheckThatCouldNotBeMadeIsUnknownOnOneLine)
{
    const CheckResult v = unknownResult(QStringLiteral("Valor inválido para --espera: \"a|b\nc\" (segundos)."));
    EXPECT_EQ(v.state, Unknown);
    EXPECT_EQ(v.line, QStringLiteral("SAT UNKNOWN - Valor inválido para --espera: \"a/b c\" (segundos)."));
}

} // namespace
