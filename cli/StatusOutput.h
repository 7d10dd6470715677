#pragma once

#include "device/AnswerFields.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A success answer of ConsultarStatusOperacional as the command line prints it for a program
// (its listing is statusLines(), device/StatusListing.h).

// The listing's labels as keys: dates in ISO 8601, memory sizes as numbers of bytes, the state
// as its code and name; an empty date or size is null, a value not of its field's form stays
// its text. Nothing, with the reason, when ESTADO_OPERACAO is not a number.
std::optional<QJsonObject> statusJson(const AnswerFields& fields, QString* reason);
