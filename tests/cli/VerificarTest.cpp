/*
 * Runs the program's verificar command against a status answer built for each case, then checks
 * its line of output, its exit code and that nothing went to standard error. status() starts from
 * a device in good order and a case changes the fields it is about, so the parts left alone keep
 * their normal text. The table stores functions and not finished answers: they are called inside
 * the test, so dates and clock readings count from the moment of the run and not from when the
 * table was built.
 */
#include "CliProgram.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A status answer of a device in good order at the machine's time `now`, with `changes`
// (field index -> value) applied.
QByteArray status(const QDateTime& now, const QMap<int, QByteArray>& changes = {})
{
    // Position matters: the first entry is field 5 of the answer and the last, "0", is field 27.
    // The memory pair gives the 6.3 % the patterns expect: 260 MB of 4 GB is 260 / 4096, so a GB
    // counts as 1024 MB (with 1000 it would be 6.5 %).
    QList<QByteArray> f = {"900004019", "DHCP", "010.000.000.108", "30:40:03:19:19:40", "255.255.255.000",
                           "010.000.000.001", "010.000.000.001", "010.000.000.001", "CONECTADO", "ALTO", "4 GB",
                           "260 MB", now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1(), "01.00.00", "00.08",
                           QByteArray(44, '0'), QByteArray(44, '0'), QByteArray(44, '0'),
                           now.addSecs(-7200).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1(),
                           now.addSecs(-3600).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1(),
                           now.date().addYears(-1).toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                           now.date().addDays(400).toString(QStringLiteral("yyyyMMdd")).toLatin1(), "0"};
    // Keys number the fields of the whole answer, hence the 5 taken off: key 26 replaces f[21],
    // the date 400 days ahead. The list has 23 entries, so a key must lie from 5 to 27.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        f[it.key() - 5] = it.value();
    // The head fills fields 0 to 4, the last two of them empty; adding or dropping a bar here
    // would shift every field after it.
    return "123456|10000|Resposta com Sucesso|||" + f.join('|');
}

// The same fourteen digits status() writes in fields 17, 23 and 24, so a changed time has the form
// of the one it replaces.
QByteArray stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

// Eight digits without a time of day, the form of the certificate's dates in fields 25 and 26.
QByteArray day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// One row of the table: what the device answers, the options given after the command, and the exit
// code and line expected.
struct Case {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    // The forced status answer at the time of the run; none: no library at all.
    std::function<QByteArray(const QDateTime&)> status;
    std::optional<QByteArray> consulta; // forced ConsultarSAT answer; nothing: the simulated device's
    QStringList options;
    // Follows the word after SAT in the line: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
    int exit;
    // It is searched for in the output, so only its own ^ and $ tie it to the ends; a row without
    // $ leaves the rest of the line unchecked.
    QString pattern; // the whole line, a regular expression
};

// Lets GoogleTest show a failing row by its name instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The parts of a line of a device in good order but `what`.
const QString kOkParts = QStringLiteral("desbloqueado; certificado vence em 400 dias; última comunicação com a SEFAZ "
                                        "há 0,0 dias; memória 6,3 % usada; relógio do SAT (certo|atrasado [1-5] s)");
// Each figure is followed by its warning and critical limits: "30:" alerts below 30 and "-300:300"
// outside that range. Figures have a decimal point here but a comma in the text of kOkParts. The
// clock may differ by up to 5 s, the time that passes between building the answer and the program
// reading it.
const QString kOkData = QStringLiteral(" \\| certificado_dias=400;30:;0: comunicacao_dias=0\\.0;3;7 "
                                       "memoria=6\\.3%;80;95;0;100 relogio=-?[0-5]s;-300:300\n");

// The rows fix how states combine: the worst one names the line and its part moves to the front,
// ahead of "em operação". CRITICAL outranks UNKNOWN, as the row with an unknown state 9 and a
// device out of operation shows. A value that cannot be read leaves the performance data, which
// then begins at comunicacao_dias.
std::vector<Case> cases()
{
    using Changes = QMap<int, std::function<QByteArray(const QDateTime&)>>;
    // A status answer of a device in good order with some fields computed from the time of the run.
    const auto with = [](Changes changes) {
        // Captures the changes by value, as this function is called long after with() has
        // returned.
        return [changes](const QDateTime& now) {
            QMap<int, QByteArray> values;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                values.insert(it.key(), it.value()(now));
            // The same `now` goes to the changed and the unchanged fields, so all of them describe
            // one instant.
            return status(now, values);
        };
    };
    // Ignores the time. It serves both as a single field within with() and, in rows such as
    // wrong_code, as the entire status answer.
    const auto fixed = [](const QByteArray& value) { return [value](const QDateTime&) { return value; }; };
    const auto days = [](int n) { return [n](const QDateTime& now) { return day(now.date().addDays(n)); }; };
    // Negative n lies in the past: -8 * 86400 is 8 days ago. The few seconds the program needs to
    // start do not alter "8,0", since a tenth of a day is 8640 s.
    const auto secondsFromNow = [](int n) { return [n](const QDateTime& now) { return stamp(now.addSecs(n)); }; };
    return {
        {"ok", with({}), std::nullopt, {}, 0, QStringLiteral("^SAT OK - em operação; ") + kOkParts + kOkData + QStringLiteral("$")},
        {"certificate_10_days_from_expiry", with({{26, days(10)}}), std::nullopt, {}, 1,
         QStringLiteral("^SAT WARNING - certificado vence em 10 dias; em operação; desbloqueado; .* "
                        "\\| certificado_dias=10;30:;0: ")},
        {"certificate_10_days_with_a_lower_limit", with({{26, days(10)}}), std::nullopt,
         {QStringLiteral("--cert-aviso"), QStringLiteral("5")}, 0,
         QStringLiteral("^SAT OK - .*certificado vence em 10 dias.* \\| certificado_dias=10;5:;0: ")},
        {"certificate_expired", with({{26, days(-3)}}), std::nullopt, {}, 2,
         QStringLiteral("^SAT CRITICAL - certificado vencido há 3 dias; em operação; .* \\| certificado_dias=-3;30:;0: ")},
        {"no_communication_for_8_days", with({{24, secondsFromNow(-8 * 86400)}}), std::nullopt, {}, 2,
         QStringLiteral("^SAT CRITICAL - última comunicação com a SEFAZ há 8,0 dias; em operação; .* "
                        "comunicacao_dias=8\\.0;3;7 ")},
        {"no_communication_for_4_days", with({{24, secondsFromNow(-4 * 86400)}}), std::nullopt, {}, 1,
         QStringLiteral("^SAT WARNING - última comunicação com a SEFAZ há 4,0 dias; .* comunicacao_dias=4\\.0;3;7 ")},
        {"memory_96_percent", with({{15, fixed("1000 MB")}, {16, fixed("960 MB")}}), std::nullopt, {}, 2,
         QStringLiteral("^SAT CRITICAL - memória 96,0 % usada; em operação; .* memoria=96\\.0%;80;95;0;100 ")},
        {"memory_in_bytes_85_percent", with({{15, fixed("1000000")}, {16, fixed("850000")}}), std::nullopt, {}, 1,
         QStringLiteral("^SAT WARNING - memória 85,0 % usada; .* memoria=85\\.0%;80;95;0;100 ")},
        {"blocked", with({{27, fixed("1")}}), std::nullopt, {}, 2,
         QStringLiteral("^SAT CRITICAL - BLOQUEIO SEFAZ; em operação; certificado vence em 400 dias; .*")},
        {"clock_10_minutes_ahead", with({{17, secondsFromNow(600)}}), std::nullopt, {}, 1,
         QStringLiteral("^SAT WARNING - relógio do SAT adiantado (600|59\\d) s; em operação; .* "
                        "relogio=(600|59\\d)s;-300:300\n$")},
        {"not_in_operation", with({}), QByteArray("1|08099|Erro desconhecido||"), {}, 2,
         QStringLiteral("^SAT CRITICAL - SAT fora de operação \\(08099: Erro desconhecido\\); desbloqueado; .*")},
        {"empty_answer", fixed(QByteArray()), std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - ConsultarStatusOperacional: Resposta do SAT ilegível: \"\"; em operação\n$")},
        {"wrong_code", fixed("1|10001|Código de ativação inválido||"), std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - ConsultarStatusOperacional: 10001: Código de ativação inválido; em operação\n$")},
        {"date_that_cannot_be_read", with({{26, fixed("20AB0101")}}), std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - CERT_VENCIMENTO ilegível \\(\"20AB0101\"\\); em operação; .* "
                        "\\| comunicacao_dias=")},
        {"a_text_that_would_break_the_line", with({{27, fixed("9")}}), QByteArray("1|08099|Erro\nde|linha||"), {}, 2,
         QStringLiteral("^SAT CRITICAL - SAT fora de operação \\(08099: Erro de\\); estado de operação "
                        "desconhecido \\(9\\); .*")},
        // A device not yet activated answers its certificate dates empty.
        {"empty_certificate_of_a_device_not_activated", with({{25, fixed("")}, {26, fixed("")}}), std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - sem certificado: SAT não ativado\\?; em operação; desbloqueado; última "
                        "comunicação .* \\| comunicacao_dias=")},
        // Escape sequences, C1 controls and line separators reach no terminal or console.
        {"controls_of_every_kind_are_neutralised", with({}), QByteArray("1|08099|A\x1b[31mB\xc2\x9b" "2JC\xe2\x80\xa8" "D\xc2\x85" "E||"),
         {}, 2, QStringLiteral("^SAT CRITICAL - SAT fora de operação \\(08099: A \\[31mB 2JC D E\\); desbloqueado; .*")},
        // However long the device's message, the performance data stays on the line.
        {"a_long_message_keeps_the_performance_data", with({}), QByteArray("1|08099|") + QByteArray(5000, 'x') + "||",
         {}, 2,
         QStringLiteral("^SAT CRITICAL - SAT fora de operação \\(08099: x{90}\\.\\.\\.\\); desbloqueado; .* \\| "
                        "certificado_dias=400;30:;0: .*relogio=-?[0-5]s;-300:300\n$")},
        {"limit_that_is_not_a_number", with({}), std::nullopt, {QStringLiteral("--cert-critico"), QStringLiteral("nan")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --cert-critico: \"nan\"\n$")},
        {"percentage_above_100", with({}), std::nullopt, {QStringLiteral("--memoria-aviso"), QStringLiteral("101")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --memoria-aviso: \"101\"\n$")},
        {"wait_that_is_infinite", with({}), std::nullopt, {QStringLiteral("--espera"), QStringLiteral("inf")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --espera: \"inf\" \\(segundos\\)\\.\n$")},
        {"library_missing", nullptr, std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - Biblioteca do SAT não encontrada em .*\n$")},
    };
}

class Verificar : public ::testing::TestWithParam<Case> {};

// A row without a status function leaves the folder with no device library, which is how
// library_missing gets its answer.
TEST_P(Verificar, GivesTheStateTheLineAndTheExitCode)
{
    const Case& c = GetParam();
    CliFolder folder;
    if (c.status) {
        folder.addForcing();
        // The time is taken just before the program starts; taken any earlier, the clock field
        // would fall behind the 5 s the patterns allow.
        folder.force("ConsultarStatusOperacional", c.status(QDateTime::currentDateTime()));
        if (c.consulta)
            folder.force("ConsultarSAT", *c.consulta);
    }
    const Execucao e = folder.run(QStringList{QStringLiteral("verificar")} + c.options);
    EXPECT_TRUE(e.terminou);
    EXPECT_EQ(e.codigo, c.exit) << e.saida.toStdString();
    // One line, and only the one line.
    EXPECT_EQ(e.saida.count('\n'), 1) << e.saida.toStdString();
    // Together with the count of one line break above, this proves that no text follows the line.
    EXPECT_TRUE(e.saida.endsWith('\n'));
    EXPECT_TRUE(QRegularExpression(c.pattern).match(e.texto()).hasMatch())
        << e.saida.toStdString() << "\ndoes not match\n" << c.pattern.toStdString();
    // Even a refused option or a missing library is reported on standard output, inside the SAT
    // UNKNOWN line.
    EXPECT_TRUE(e.erro.isEmpty()) << e.erro.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, Verificar, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
