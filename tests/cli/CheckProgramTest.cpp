#include "tests/cli/CliProgram.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

struct Case {
    std::string name;
    // The forced status answer at the time of the run; none: no library at all.
    std::function<QByteArray(const QDateTime&)> status;
    std::optional<QByteArray> query; // forced ConsultarSAT answer; nothing: the simulated device's
    QStringList options;
    int exit;
    QString pattern; // the whole line, a regular expression
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The parts of a line of a device in good order but `what`.
const QString kOkParts = QStringLiteral("desbloqueado; certificado vence em 400 dias; última comunicação com a SEFAZ "
                                        "há 0,0 dias; memória 6,3 % usada; relógio do SAT (certo|atrasado [1-5] s)");
const QString kOkData = QStringLiteral(" \\| certificado_dias=400;30:;0: comunicacao_dias=0\\.0;3;7 "
                                       "memoria=6\\.3%;80;95;0;100 relogio=-?[0-5]s;-300:300\n");

// `verificar` as a monitoring system runs it: the line, the exit code of each state, an option
// and a missing library. What the evaluation decides is tested in-process (CheckTest.cpp).
std::vector<Case> cases()
{
    using Changes = QMap<int, std::function<QByteArray(const QDateTime&)>>;
    // A status answer of a device in good order with some fields computed from the time of the run.
    const auto with = [](Changes changes) {
        return [changes](const QDateTime& now) {
            QMap<int, QByteArray> values;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                values.insert(it.key(), it.value()(now));
            return statusAnswerAt(now, values);
        };
    };
    const auto fixed = [](const QByteArray& value) { return [value](const QDateTime&) { return value; }; };
    const auto days = [](int n) { return [n](const QDateTime& now) { return day(now.date().addDays(n)); }; };
    return {
        {"ok", with({}), std::nullopt, {}, 0, QStringLiteral("^SAT OK - em operação; ") + kOkParts + kOkData + QStringLiteral("$")},
        {"certificate_10_days_from_expiry", with({{26, days(10)}}), std::nullopt, {}, 1,
         QStringLiteral("^SAT WARNING - certificado vence em 10 dias; em operação; desbloqueado; .* "
                        "\\| certificado_dias=10;30:;0: ")},
        {"certificate_10_days_with_a_lower_limit", with({{26, days(10)}}), std::nullopt,
         {QStringLiteral("--cert-aviso"), QStringLiteral("5")}, 0,
         QStringLiteral("^SAT OK - .*certificado vence em 10 dias.* \\| certificado_dias=10;5:;0: ")},
        {"not_in_operation", with({}), QByteArray("1|08099|Erro desconhecido||"), {}, 2,
         QStringLiteral("^SAT CRITICAL - SAT fora de operação \\(08099: Erro desconhecido\\); desbloqueado; .*")},
        {"empty_answer", fixed(QByteArray()), std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - ConsultarStatusOperacional: Resposta do SAT ilegível: \"\"; em operação\n$")},
        // Limits that are no finite number in range ("nan" and "inf" read as numbers).
        {"limit_that_is_not_a_number", with({}), std::nullopt, {QStringLiteral("--cert-critico"), QStringLiteral("nan")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --cert-critico: \"nan\"\n$")},
        {"percentage_above_100", with({}), std::nullopt, {QStringLiteral("--memoria-aviso"), QStringLiteral("101")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --memoria-aviso: \"101\"\n$")},
        {"negative_days", with({}), std::nullopt, {QStringLiteral("--comunicacao-aviso"), QStringLiteral("-1")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --comunicacao-aviso: \"-1\"\n$")},
        {"wait_that_is_infinite", with({}), std::nullopt, {QStringLiteral("--espera"), QStringLiteral("inf")}, 3,
         QStringLiteral("^SAT UNKNOWN - Valor inválido para --espera: \"inf\" \\(segundos\\)\\.\n$")},
        {"library_missing", nullptr, std::nullopt, {}, 3,
         QStringLiteral("^SAT UNKNOWN - Biblioteca do SAT não encontrada em .*\n$")},
    };
}

class CheckCommand : public ::testing::TestWithParam<Case> {};

TEST_P(CheckCommand, GivesTheStateTheLineAndTheExitCode)
{
    const Case& c = GetParam();
    CliFolder folder;
    if (c.status) {
        folder.addForcing();
        folder.force("ConsultarStatusOperacional", c.status(QDateTime::currentDateTime()));
        if (c.query)
            folder.force("ConsultarSAT", *c.query);
    }
    const ProgramRun e = folder.run(QStringList{QStringLiteral("verificar")} + c.options);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, c.exit) << e.out.toStdString();
    // One line, and only the one line.
    EXPECT_EQ(e.out.count('\n'), 1) << e.out.toStdString();
    EXPECT_TRUE(e.out.endsWith('\n'));
    EXPECT_TRUE(QRegularExpression(c.pattern).match(e.outText()).hasMatch())
        << e.out.toStdString() << "\ndoes not match\n" << c.pattern.toStdString();
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CheckCommand, ::testing::ValuesIn(cases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

} // namespace
