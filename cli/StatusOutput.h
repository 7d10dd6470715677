#pragma once

#include "device/AnswerFields.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A success answer of ConsultarStatusOperacional as the command line prints it.

// The status page's listing, one line per field from field 5 on. A value that cannot be shown
// ends it: the lines before it, and the reason in *reason (left empty otherwise).
QStringList statusLines(const AnswerFields& fields, QString* reason);

// The listing's labels as keys: dates in ISO 8601, memory sizes as numbers of bytes, the state
// as its code and name; an empty date or size is null, a value not of its field's form stays
// its text. Nothing, with the reason, when ESTADO_OPERACAO is not a number.
std::optional<QJsonObject> statusJson(const AnswerFields& fields, QString* reason);
