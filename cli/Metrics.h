#pragma once

#include "cli/MonitoringCheck.h"

#include <QJsonObject>
#include <QString>

#include <chrono>

// The figures of a check in Prometheus's text format, for node_exporter's textfile collector.
// Every figure is a gauge named brevant_sat_* in base units, labelled with the device's serial
// number when the status gave one. A figure whose field is missing or unreadable is left out.

// The figures of the two answers: all of them when both were read and the status was given,
// otherwise only "answered" as 0. `duration`: how long the check took.
QString metricsText(const CheckAnswers& answers, std::chrono::milliseconds duration);

// The figures of a check that got no answers at all (no code, no library, the device busy).
QString metricsTextWithoutAnswers(std::chrono::milliseconds duration);

// The same figures as one JSON object, for an agent that runs the command and reads its output
// (Zabbix's): each figure by its name without "brevant_sat_", the serial number ("numero_serie")
// and the basic software's version ("versao_sb") as texts, the state's code ("estado_operacao"),
// and the figures `verificar` judges, computed as it computes them ("certificado_dias",
// "comunicacao_dias", "memoria" in %). A check that fails gives "respondeu" 0 and its reason in
// "motivo": such an agent reads standard error together with standard output.
QJsonObject metricsJson(const CheckAnswers& answers, std::chrono::milliseconds duration);
QJsonObject metricsJsonWithoutAnswers(const QString& reason, std::chrono::milliseconds duration);
