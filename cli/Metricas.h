#pragma once

#include "Verificar.h"

#include <QString>

#include <chrono>

// The figures of a check in Prometheus's text format, for node_exporter's textfile collector.
// Every figure is a gauge named brevant_sat_* in base units, labelled with the device's serial
// number when the status gave one. A figure whose field is missing or unreadable is left out.

// The figures of the two answers: all of them when both were read and the status was given,
// otherwise only "answered" as 0. `duracao`: how long the check took.
QString metricas(const Respostas& respostas, std::chrono::milliseconds duracao);

// The figures of a check that got no answers at all (no code, no library, the device busy).
QString metricasSemResposta(std::chrono::milliseconds duracao);
