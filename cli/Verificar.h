#pragma once

#include "DeviceSession.h"

#include <QDateTime>
#include <QString>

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

// Judges the answers of ConsultarSAT and ConsultarStatusOperacional against the limits, at the
// machine's time `agora` (when the status answer came).
Verificacao avaliar(const Resposta& consulta, const Resposta& status, const QDateTime& agora, const Limites& limites);

// The line for a check that could not be made at all.
Verificacao desconhecido(const QString& motivo);
