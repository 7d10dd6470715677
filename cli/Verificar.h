#pragma once

#include "DeviceSession.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What `verificar` watches, with its limits (the command's options).
struct Limites {
    double certAviso = 30;       // WARNING when fewer days than this remain to the certificate's expiry
    double certCritico = 0;      // CRITICAL when fewer than this remain (0: once it has expired)
    double comunicacaoAviso = 3; // WARNING when the last communication is more days ago than this
    double comunicacaoCritico = 7;
    double memoriaAviso = 80;    // WARNING above this percentage of the memory in use
    double memoriaCritico = 95;
    double relogioAviso = 300;   // WARNING when the device's clock is off by more seconds than this
};

// Monitoring plugins' states, which are also the exit codes.
enum EstadoMonitor { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

struct Verificacao {
    EstadoMonitor estado = Unknown;
    QString linha; // "SAT OK - ... | performance data"
};

// The two answers of a check (`verificar`, `metricas`) and the machine's time when the second came.
struct Respostas {
    Resposta consulta; // ConsultarSAT
    Resposta status;   // ConsultarStatusOperacional
    QDateTime agora;
};

// Why an answer gives a check nothing to read ("ConsultarSAT: ..."); empty when it was read and,
// for the status, given (10000).
QString falhaConsulta(const Resposta& consulta);
QString falhaStatus(const Resposta& status);
inline bool emOperacao(const Resposta& consulta)
{
    return consulta.codigo() == "08000";
}

// What a check reads of a status answer: each value, or nothing when its field is missing or
// cannot be read.
struct LeituraStatus {
    explicit LeituraStatus(const AnswerFields& campos);

    std::optional<QString> numeroSerie;   // NSERIE, as the device sent it (printable or not)
    std::optional<QString> firmware;      // VER_SB, the basic software's version, as sent
    std::optional<int> estado;            // ESTADO_OPERACAO
    std::optional<QDate> vencimento;      // CERT_VENCIMENTO
    std::optional<QDateTime> ultima;      // DH_ULTIMA, local time
    std::optional<qint64> memoriaTotal;   // MT_TOTAL, bytes
    std::optional<qint64> memoriaUsada;   // MT_USADA, bytes
    std::optional<QDateTime> relogio;     // DH_ATUAL, local time

    // The device's clock minus the machine's at `agora`, in seconds.
    std::optional<qint64> diferencaRelogio(const QDateTime& agora) const;
};

// The figures `verificar` judges, computed one way for every output that shows them.
// Whole days from the machine's date to the day of expiry (negative once expired).
qint64 certificateDays(const QDate& expiry, const QDateTime& now);
// Days since the last communication, to a tenth.
double communicationDays(const QDateTime& last, const QDateTime& now);
// The memory in use as a percentage of the total (above 0), to a tenth.
double memoryPercent(qint64 used, qint64 total);

// Judges the answers of ConsultarSAT and ConsultarStatusOperacional against the limits, at the
// machine's time `agora` (when the status answer came).
Verificacao avaliar(const Resposta& consulta, const Resposta& status, const QDateTime& agora, const Limites& limites);

// The line for a check that could not be made at all.
Verificacao desconhecido(const QString& motivo);
// A check as one JSON object for a program: "saida" (the state's number), "estado" ("OK",
// "WARNING", "CRITICAL" or "UNKNOWN") and "linha", the monitoring line.
QString verificacaoJson(const Verificacao& v);
