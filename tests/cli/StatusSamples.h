#pragma once

#include "tests/harness/StatusAnswers.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// A success answer of ConsultarStatusOperacional as a real device gave it, and its listing:
// shared by the in-process listing tests and the program's.

// Fields 5 to 27, the last CF-e's time (field 23) empty.
inline QList<QByteArray> statusFields()
{
    return withStatusFields(recordedStatusFields(), {{23, ""}});
}

inline QByteArray statusAnswer(const QList<QByteArray>& fields = statusFields())
{
    return statusAnswerOf(fields);
}

// The listing of statusAnswer(), one line per field.
inline const QStringList kStatusListing = [] {
    QStringList lines = recordedStatusListing();
    lines[18] = QStringLiteral(" DH_CFe ........... // - ::");
    return lines;
}();
