/*
 * Judges the answers of a SAT check against limits and words the result as a single monitoring
 * line, or as JSON around that line. evaluate first rates the query, then lets CheckEvaluation
 * rate the status fields one by one, with each rating adding an Item and, where a figure was read,
 * performance data. line sorts the items by severity, takes the overall state from the first and
 * cleans the texts. The day and percentage functions are shared with the metrics, so both report
 * the same rounded figures. An empty string from queryFailure or statusFailure means that the
 * answer can be used.
 */
#include "cli/MonitoringCheck.h"

#include "cli/Output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "device/StatusListing.h"
#include "device/Text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One finding of the check. Its state decides its place in the line, and the worst one gives the
// state of the whole.
struct Item {
    MonitorState state;
    QString text;
};

// Worse first: a known fault outweighs what could not be read.
int severity(MonitorState e)
{
    // A ranking apart from the enum's own values: those put Unknown after Critical, as the name
    // table in checkJson shows, while here Critical must win.
    switch (e) {
    case Critical: return 3;
    case Unknown: return 2;
    case Warning: return 1;
    default: return 0;
    }
}

QString stateWord(MonitorState e)
{
    switch (e) {
    case Ok: return QStringLiteral("OK");
    case Warning: return QStringLiteral("WARNING");
    case Critical: return QStringLiteral("CRITICAL");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The plugin's line is one line, and "|" starts its performance data: neither may come from
// the device's texts, nor anything a terminal or a web console would act on.
QString cleaned(QString text)
{
    // Characters are replaced one for one on the function's own copy, so the length stays the
    // same: "a|b" becomes "a/b".
    for (QChar& c : text) {
        if (isControlCharacter(c))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('|'))
            c = QLatin1Char('/');
    }
    return text;
}

QString decimal(double v)
{
    // For the message people read: 12.5 is shown as 12,5. Performance data must not use it,
    // because a decimal comma would not be parsed there.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 1);
}

QString perfNumber(double v)
{
    // Writes limits with a dot and without trailing zeros: 30 stays 30 and 2.5 stays 2.5.
    return QString::number(v, 'g', 10);
}

// However long the device's texts, the line keeps room for its performance data.
constexpr int kMaxMessage = 100;
constexpr int kMaxValue = 40;

QString unreadable(int index, const AnswerFields& fields)
{
    // Tells a short answer from a bad value. It also guards the at() call below, which requires a
    // valid index.
    if (index >= fields.count())
        return statusLabel(index) + QStringLiteral(" ausente na resposta");
    // Label and device text are filled in by one arg call, so a "%1" sent by the device stays
    // plain text.
    return QStringLiteral("%1 ilegível (\"%2\")")
        .arg(statusLabel(index), capped(fromUtf8(fields.items.at(index)), kMaxValue));
}

MonitorState above(double value, double warning, double critical)
{
    // A value equal to a limit does not pass it. With limits 80 and 90, 80 is Ok, 90 is Warning
    // and 90.1 is Critical.
    return value > critical ? Critical : value > warning ? Warning : Ok;
}

// Holds references to the fields, the time and the limits, so these must outlive it. Each check
// adds exactly one item, and the order of the calls is the order among items of equal severity.
class CheckEvaluation {
public:
    CheckEvaluation(const AnswerFields& fields, const QDateTime& now, const CheckLimits& l)
        : fields_(fields), reading_(fields), now_(now), l_(l)
    {
    }

    void state()
    {
        const std::optional<int> n = reading_.state;
        if (!n)
            return add(Unknown, unreadable(StatusField::OperationState, fields_));
        if (*n == 0)
            return add(Ok, QStringLiteral("desbloqueado"));
        // Any state other than 0 is critical, including a code without a name, whose number is
        // then shown.
        add(Critical, operationStateName(*n).value_or(QStringLiteral("estado de operação desconhecido (%1)").arg(*n)));
    }

    void certificate()
    {
        const std::optional<QDate> certificateExpiry = reading_.certificateExpiry;
        // A device not yet activated has no certificate and answers the date empty.
        if (!certificateExpiry && StatusField::CertExpiry < fields_.count() && field(StatusField::CertExpiry).isEmpty())
            return add(Unknown, QStringLiteral("sem certificado: SAT não ativado?"));
        if (!certificateExpiry)
            return add(Unknown, unreadable(StatusField::CertExpiry, fields_));
        const qint64 days = certificateDays(*certificateExpiry, now_);
        // Fewer days are worse, so the comparison runs the other way from above(). With limits 30
        // and 7, 30 days is Ok, 29 is Warning and 6 is Critical.
        const MonitorState e = days < l_.certificateCritical ? Critical : days < l_.certificateWarning ? Warning : Ok;
        if (days < 0)
            add(e, QStringLiteral("certificado vencido há %1 dias").arg(-days));
        else if (days == 0)
            add(e, QStringLiteral("certificado vence hoje"));
        else
            add(e, QStringLiteral("certificado vence em %1 dias").arg(days));
        // The colon after a limit makes it a lower bound, so the alert is for values below it:
        // certificado_dias=12;30:;7: for those limits.
        perf(QStringLiteral("certificado_dias=%1;%2:;%3:").arg(days).arg(perfNumber(l_.certificateWarning), perfNumber(l_.certificateCritical)));
    }

    void communication()
    {
        const std::optional<QDateTime> lastCommunication = reading_.lastCommunication;
        if (!lastCommunication)
            return add(Unknown, unreadable(StatusField::LastContactTime, fields_));
        // The rounded figure is the one judged, so the state agrees with the number shown: with a
        // limit of 2, 2.04 days counts as 2.0 and stays Ok.
        const double days = communicationDays(*lastCommunication, now_);
        add(above(days, l_.communicationWarning, l_.communicationCritical),
            QStringLiteral("última comunicação com a SEFAZ há %1 dias").arg(decimal(days)));
        perf(QStringLiteral("comunicacao_dias=%1;%2;%3")
                 .arg(QString::number(days, 'f', 1), perfNumber(l_.communicationWarning), perfNumber(l_.communicationCritical)));
    }

    void memory()
    {
        const std::optional<qint64> total = reading_.memoryTotal;
        const std::optional<qint64> used = reading_.memoryUsed;
        // A total of zero or less is reported like an unreadable one, which also keeps the
        // division below from dividing by zero.
        if (!total || *total <= 0)
            return add(Unknown, unreadable(StatusField::MemoryTotal, fields_));
        if (!used)
            return add(Unknown, unreadable(StatusField::MemoryUsed, fields_));
        const double pct = memoryPercent(*used, *total);
        add(above(pct, l_.memoryWarning, l_.memoryCritical), QStringLiteral("memória %1 % usada").arg(decimal(pct)));
        // The percent sign after the value is its unit, and 0 and 100 are the ends of the scale:
        // memoria=85.0%;80;90;0;100.
        perf(QStringLiteral("memoria=%1%;%2;%3;0;100")
                 .arg(QString::number(pct, 'f', 1), perfNumber(l_.memoryWarning), perfNumber(l_.memoryCritical)));
    }

    void deviceClock()
    {
        const std::optional<qint64> measured = reading_.clockOffset(now_);
        if (!measured)
            return add(Unknown, unreadable(StatusField::CurrentTime, fields_));
        const qint64 offset = *measured;
        // Only the size of the offset counts, and there is no critical level. With a limit of 60,
        // both 61 and -61 give Warning.
        const MonitorState e = double(std::llabs(offset)) > l_.clockWarning ? Warning : Ok;
        if (offset > 0)
            add(e, QStringLiteral("relógio do SAT adiantado %1 s").arg(offset));
        else if (offset < 0)
            add(e, QStringLiteral("relógio do SAT atrasado %1 s").arg(-offset));
        else
            add(e, QStringLiteral("relógio do SAT certo"));
        // The limit is used twice to form a range around zero: relogio=-5s;-60:60.
        perf(QStringLiteral("relogio=%1s;-%2:%2").arg(offset).arg(perfNumber(l_.clockWarning)));
    }

    QList<Item> items;
    QStringList perfData;

private:
    // value() gives an empty array for an index out of range, so a caller that must tell empty
    // from missing checks the count first, as certificate() does.
    QByteArray field(int index) const { return fields_.items.value(index); }
    void add(MonitorState e, const QString& text) { items.append({e, text}); }
    void perf(const QString& entry) { perfData.append(entry); }

    const AnswerFields& fields_;
    const StatusReading reading_;
    const QDateTime& now_;
    const CheckLimits& l_;
};

CheckResult line(QList<Item> items, const QStringList& perfData)
{
    // The stable sort keeps items of equal severity in the order they were checked, so the line
    // reads the same from run to run.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return severity(a.state) > severity(b.state); });
    CheckResult v;
    v.state = items.isEmpty() ? Unknown : items.first().state;
    QStringList texts;
    for (const Item& item : items)
        texts << cleaned(item.text);
    // The separator for the performance data is added after the texts were cleaned, so the only
    // "|" from this function is its own.
    v.line = QStringLiteral("SAT %1 - %2").arg(stateWord(v.state), texts.join(QStringLiteral("; ")));
    if (!perfData.isEmpty())
        v.line += QStringLiteral(" | ") + perfData.join(QLatin1Char(' '));
    return v;
}

} // namespace

qint64 certificateDays(const QDate& expiry, const QDateTime& now)
{
    // Counts calendar days and ignores the time: from 23:59 on the 10th to the 11th is 1. The
    // result is negative after the expiry date.
    return now.date().daysTo(expiry);
}

double communicationDays(const QDateTime& last, const QDateTime& now)
{
    // Scaling by 10 around the rounding leaves one decimal: 100000 s is 1.157 days and gives 1.2.
    return std::round(double(last.secsTo(now)) / 86400.0 * 10.0) / 10.0;
}

double memoryPercent(qint64 used, qint64 total)
{
    // Works in double, so large byte counts do not overflow: 1 of 3 gives 333.3, rounded to 333,
    // then 33.3. Callers must rule out a total of zero.
    return std::round(double(used) * 1000.0 / double(total)) / 10.0;
}

QString queryFailure(const Answer& query)
{
    return query.readable ? QString() : QStringLiteral("ConsultarSAT: ") + query.reason;
}

QString statusFailure(const Answer& status)
{
    if (!status.readable)
        return QStringLiteral("ConsultarStatusOperacional: ") + status.reason;
    // A readable answer with another code still counts as a failure, and the device's own text,
    // capped, is given as the reason.
    if (status.code() != "10000")
        return QStringLiteral("ConsultarStatusOperacional: ") + capped(status.text(), kMaxMessage);
    return QString();
}

CheckResult unknownResult(const QString& reason)
{
    // Goes through line() so that a failure before any answer has the same form and cleaning as a
    // judged check.
    return line({{Unknown, reason}}, {});
}

CheckResult evaluate(const Answer& query, const Answer& status, const QDateTime& now, const CheckLimits& limits)
{
    QList<Item> items;
    if (!query.readable)
        items.append({Unknown, queryFailure(query)});
    else if (!inOperation(query))
        items.append({Critical, QStringLiteral("SAT fora de operação (%1)").arg(capped(query.text(), kMaxMessage))});
    else
        items.append({Ok, QStringLiteral("em operação")});

    // Without a usable status there are no figures to judge, but the query's item is kept: a
    // device out of operation still gives CRITICAL, not UNKNOWN.
    if (const QString failure = statusFailure(status); !failure.isEmpty()) {
        items.append({Unknown, failure});
        return line(items, {});
    }
    CheckEvaluation a(status.fields, now, limits);
    a.state();
    a.certificate();
    a.communication();
    a.memory();
    a.deviceClock();
    items += a.items;
    return line(items, a.perfData);
}

QString checkJson(const CheckResult& v)
{
    // Indexed by the state's numeric value, so the order must follow the enum's values.
    static const char* const kStateNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
    const QJsonObject object{{QStringLiteral("saida"), int(v.state)},
                             {QStringLiteral("estado"), QLatin1String(kStateNames[v.state])},
                             {QStringLiteral("linha"), v.line}};
    return safeJson(QJsonDocument(object).toJson(QJsonDocument::Indented));
}
