#pragma once

#include "device/Answer.h"
#include "device/StatusReading.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What `verificar` watches, with its limits (the command's options).
struct CheckLimits {
    double certificateWarning = 30;       // WARNING when fewer days than this remain to the certificate's expiry
    double certificateCritical = 0;      // CRITICAL when fewer than this remain (0: once it has expired)
    double communicationWarning = 3; // WARNING when the last communication is more days ago than this
    double communicationCritical = 7;
    double memoryWarning = 80;    // WARNING above this percentage of the memory in use
    double memoryCritical = 95;
    double clockWarning = 300;   // WARNING when the device's clock is off by more seconds than this
};

// Monitoring plugins' states, which are also the exit codes.
enum MonitorState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

struct CheckResult {
    MonitorState state = Unknown;
    QString line; // "SAT OK - ... | performance data"
};

// The two answers of a check (`verificar`, `metricas`) and the machine's time when the second came.
struct CheckAnswers {
    Answer query; // ConsultarSAT
    Answer status;   // ConsultarStatusOperacional
    QDateTime now;
};

// Why an answer gives a check nothing to read ("ConsultarSAT: ..."); empty when it was read and,
// for the status, given (10000).
QString queryFailure(const Answer& query);
QString statusFailure(const Answer& status);
inline bool inOperation(const Answer& query)
{
    return query.code() == "08000";
}

// The figures `verificar` judges, computed one way for every output that shows them.
// Whole days from the machine's date to the day of expiry (negative once expired).
qint64 certificateDays(const QDate& expiry, const QDateTime& now);
// Days since the last communication, to a tenth.
double communicationDays(const QDateTime& last, const QDateTime& now);
// The memory in use as a percentage of the total (above 0), to a tenth.
double memoryPercent(qint64 used, qint64 total);

// Judges the answers of ConsultarSAT and ConsultarStatusOperacional against the limits, at the
// machine's time `now` (when the status answer came).
CheckResult evaluate(const Answer& query, const Answer& status, const QDateTime& now, const CheckLimits& limits);

// The line for a check that could not be made at all.
CheckResult unknownResult(const QString& reason);
// A check as one JSON object for a program: "saida" (the state's number), "estado" ("OK",
// "WARNING", "CRITICAL" or "UNKNOWN") and "linha", the monitoring line.
QString checkJson(const CheckResult& v);
