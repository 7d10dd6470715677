/*
 * Reports a device check as gauges in Prometheus text or as a flat JSON object. metricsText and
 * metricsJson follow the same path: they look for a failure in either answer, return the short
 * form without device figures if there is one, and otherwise read the status fields through
 * StatusReading. For the text, MetricsExposition holds the labels and the growing output, so it
 * must get the serial number when it is built, before the first gauge. The JSON starts from the
 * short form and is then corrected and extended. Fields that could not be read are left out in
 * both.
 */
#include "cli/Metrics.h"

#include "device/StatusListing.h"
#include "device/Text.h"

namespace {

// However long the serial number the device sends, the label stays short.
constexpr int kMaxSerialLength = 40;

// A label value as the format escapes it; any other control character is no part of a serial
// number and is never printed (a terminal or a log viewer would act on it).
QString labelValue(const QString& value)
{
    // Each input character is handled once, so a backslash added here is never escaped again: a\b
    // becomes a\\b. Newline has its own branch ahead of the control character test because the
    // format can express it.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (isControlCharacter(c))
            out += QChar(QChar::ReplacementCharacter);
        else
            out += c;
    }
    return out;
}

QString secondsText(std::chrono::milliseconds duration)
{
    // Fixed notation with three decimals shows whole milliseconds and avoids an exponent: 50 ms
    // gives 0.050.
    return QString::number(double(duration.count()) / 1000.0, 'f', 3);
}

// Collects one complete exposition. The labels are set once and shared by the gauges, while the
// text only grows, so the order of the calls is the order of the output.
class MetricsExposition {
public:
    explicit MetricsExposition(const std::optional<QString>& serialNumber)
    {
        // Capping the raw text first means that the cut falls between characters of the serial
        // number, not inside an escape sequence. An empty serial number is treated like a missing
        // one.
        if (serialNumber && !serialNumber->isEmpty())
            labels_ << QStringLiteral("numero_serie=\"%1\"").arg(labelValue(capped(*serialNumber, kMaxSerialLength)));
    }

    // One gauge with its help and type, or nothing when its value could not be read.
    void gauge(const char* name, const char* help, const std::optional<QString>& value, const QStringList& extraLabels = {})
    {
        // Nothing has been written at this point, so a skipped gauge leaves no header lines
        // behind.
        if (!value)
            return;
        const QString fullName = QStringLiteral("brevant_sat_") + QLatin1String(name);
        const QStringList labels = labels_ + extraLabels;
        // The name fills %1 in both header lines. Passing name and help together matters, since a
        // second arg call would also search the text put in by the first.
        text += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(fullName, QString::fromUtf8(help));
        text += fullName;
        if (!labels.isEmpty())
            text += QLatin1Char('{') + labels.join(QLatin1Char(',')) + QLatin1Char('}');
        // The closing newline is part of each sample, so the next gauge can start directly with
        // its header.
        text += QLatin1Char(' ') + *value + QLatin1Char('\n');
    }

    void answered(bool yes)
    {
        gauge("respondeu",
              "1 quando o SAT respondeu às duas consultas (ConsultarSAT e ConsultarStatusOperacional), 0 quando a "
              "verificação falhou.",
              number(yes ? 1 : 0));
    }

    void duration(std::chrono::milliseconds d)
    {
        gauge("verificacao_duracao_seconds", "Quanto tempo a verificação levou, em segundos.", secondsText(d));
    }

    template <typename T>
    static std::optional<QString> number(const std::optional<T>& v)
    {
        // Keeps "not read" apart from zero: an empty optional gives no text, while a stored 0
        // gives "0".
        return v ? std::optional<QString>(QString::number(*v)) : std::nullopt;
    }
    // Wraps a value that is known to exist, such as the 1 or 0 of a yes or no figure, in the
    // optional that gauge expects.
    static std::optional<QString> number(qint64 v) { return QString::number(v); }

    QString text;

private:
    QStringList labels_;
};

std::optional<qint64> epochSeconds(const std::optional<QDateTime>& t)
{
    return t ? std::optional<qint64>(t->toSecsSinceEpoch()) : std::nullopt;
}

} // namespace

QString metricsTextWithoutAnswers(std::chrono::milliseconds duration)
{
    MetricsExposition e(std::nullopt);
    e.answered(false);
    e.duration(duration);
    return e.text;
}

QString metricsText(const CheckAnswers& r, std::chrono::milliseconds duration)
{
    // After this test both answers are usable, which the reads below rely on. A failure of the
    // query alone also ends here, even when the status was read.
    if (!queryFailure(r.query).isEmpty() || !statusFailure(r.status).isEmpty())
        return metricsTextWithoutAnswers(duration);
    const StatusReading reading(r.status.fields);
    MetricsExposition e(reading.serialNumber);
    e.answered(true);
    e.gauge("em_operacao", "1 quando o SAT está em operação (ConsultarSAT respondeu 08000), 0 quando não.",
            MetricsExposition::number(inOperation(r.query) ? 1 : 0));
    // The state is dereferenced below, so the test covers both gauges. For state 2 they give
    // bloqueado 1 and estado_operacao 2.
    if (reading.state) {
        e.gauge("bloqueado", "1 quando o SAT está bloqueado (ESTADO_OPERACAO diferente de 0), 0 quando desbloqueado.",
                MetricsExposition::number(*reading.state != 0 ? 1 : 0));
        // The fallback name keeps the estado label present for a code without a name, while the
        // sample still shows the number.
        const QString name = operationStateName(*reading.state).value_or(QStringLiteral("desconhecido"));
        e.gauge("estado_operacao",
                "Estado de operação do SAT (ESTADO_OPERACAO: 0 desbloqueado, 1 bloqueio SEFAZ, 2 bloqueio "
                "contribuinte, 3 bloqueio autônomo, 4 bloqueio para desativação), com o nome no rótulo estado.",
                MetricsExposition::number(reading.state), {QStringLiteral("estado=\"%1\"").arg(labelValue(name))});
    }
    // The nested optional carries a missing expiry date through to gauge, so startOfDay is not
    // called on an empty value.
    e.gauge("certificado_vencimento_timestamp_seconds",
            "Vencimento do certificado do SAT (CERT_VENCIMENTO): 00:00 do dia, hora local, em segundos desde 1970.",
            MetricsExposition::number(reading.certificateExpiry ? std::optional<qint64>(reading.certificateExpiry->startOfDay().toSecsSinceEpoch())
                                              : std::nullopt));
    e.gauge("ultima_comunicacao_timestamp_seconds",
            "Última comunicação do SAT com a SEFAZ (DH_ULTIMA, hora local), em segundos desde 1970.",
            MetricsExposition::number(epochSeconds(reading.lastCommunication)));
    e.gauge("memoria_total_bytes", "Memória do SAT (MT_TOTAL), em bytes.", MetricsExposition::number(reading.memoryTotal));
    e.gauge("memoria_usada_bytes", "Memória do SAT em uso (MT_USADA), em bytes.", MetricsExposition::number(reading.memoryUsed));
    // Uses the time stored with the answers, so that time spent after the check does not shift the
    // result.
    e.gauge("relogio_diferenca_seconds",
            "Relógio do SAT (DH_ATUAL) menos o relógio da máquina, em segundos: positivo quando o SAT está adiantado.",
            MetricsExposition::number(reading.clockOffset(r.now)));
    e.duration(duration);
    return e.text;
}

QJsonObject metricsJsonWithoutAnswers(const QString& reason, std::chrono::milliseconds duration)
{
    QJsonObject o;
    o.insert(QStringLiteral("respondeu"), 0);
    // The key is absent when there is no reason, which is how metricsJson calls this on success.
    if (!reason.isEmpty())
        o.insert(QStringLiteral("motivo"), reason);
    o.insert(QStringLiteral("verificacao_duracao_seconds"), double(duration.count()) / 1000.0);
    return o;
}

QJsonObject metricsJson(const CheckAnswers& r, std::chrono::milliseconds duration)
{
    QStringList failures;
    // The query's failure comes first in the list and so in the joined text; an empty string means
    // that the answer was usable.
    for (const QString& failure : {queryFailure(r.query), statusFailure(r.status)})
        if (!failure.isEmpty())
            failures << failure;
    if (!failures.isEmpty())
        return metricsJsonWithoutAnswers(failures.join(QStringLiteral("; ")), duration);

    const StatusReading reading(r.status.fields);
    // The short form supplies the duration. Its respondeu of 0 is overwritten on the next line and
    // must not be left standing.
    QJsonObject o = metricsJsonWithoutAnswers(QString(), duration);
    o.insert(QStringLiteral("respondeu"), 1);
    if (reading.serialNumber && !reading.serialNumber->isEmpty())
        o.insert(QStringLiteral("numero_serie"), *reading.serialNumber);
    if (reading.firmware && !reading.firmware->isEmpty())
        o.insert(QStringLiteral("versao_sb"), *reading.firmware);
    o.insert(QStringLiteral("em_operacao"), inOperation(r.query) ? 1 : 0);
    if (reading.state) {
        o.insert(QStringLiteral("bloqueado"), *reading.state != 0 ? 1 : 0);
        o.insert(QStringLiteral("estado_operacao"), *reading.state);
    }
    // The timestamp and the day count come from the same date, so they appear or are missing
    // together.
    if (reading.certificateExpiry) {
        o.insert(QStringLiteral("certificado_vencimento_timestamp_seconds"),
                 double(reading.certificateExpiry->startOfDay().toSecsSinceEpoch()));
        o.insert(QStringLiteral("certificado_dias"), double(certificateDays(*reading.certificateExpiry, r.now)));
    }
    if (reading.lastCommunication) {
        o.insert(QStringLiteral("ultima_comunicacao_timestamp_seconds"), double(reading.lastCommunication->toSecsSinceEpoch()));
        o.insert(QStringLiteral("comunicacao_dias"), communicationDays(*reading.lastCommunication, r.now));
    }
    if (reading.memoryTotal)
        o.insert(QStringLiteral("memoria_total_bytes"), double(*reading.memoryTotal));
    if (reading.memoryUsed)
        o.insert(QStringLiteral("memoria_usada_bytes"), double(*reading.memoryUsed));
    // Needs both sizes and a total above zero, as it is a division: 512 used of 1024 gives 50.
    if (reading.memoryTotal && *reading.memoryTotal > 0 && reading.memoryUsed)
        o.insert(QStringLiteral("memoria"), memoryPercent(*reading.memoryUsed, *reading.memoryTotal));
    // The test is on whether the optional holds a value, so an offset of 0 is still reported.
    if (const std::optional<qint64> offset = reading.clockOffset(r.now))
        o.insert(QStringLiteral("relogio_diferenca_seconds"), double(*offset));
    return o;
}
