#pragma once

#include "device/AnswerFields.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The operational status answer: fields 5 to 27 with their labels, the way the listing shows
// each value, and the values read as dates, sizes and the state for whoever needs more than text.
namespace StatusField {
constexpr int FirstLabelled = 5;
constexpr int MemoryTotal = 15;
constexpr int MemoryUsed = 16;
constexpr int CurrentTime = 17;
constexpr int SoftwareVersion = 18;
constexpr int LastCfeTime = 23;
constexpr int LastContactTime = 24;
constexpr int CertIssued = 25;
constexpr int CertExpiry = 26;
constexpr int OperationState = 27;
} // namespace StatusField

enum class StatusFieldKind { Plain, DateTime, Date, MemorySize, State };

// The label of field `index` (5 and up); a field past the 23 known ones is "CAMPO_" and its index.
QString statusLabel(int index);
StatusFieldKind statusFieldKind(int index);

// The listing's line for field `index`: a space, the label, a space, full stops up to the 20th
// character, a space, then the value as shown (every value starts at the 21st character).
// Throws std::invalid_argument when ESTADO_OPERACAO is not a number: the listing ends there.
QString statusListingLine(int index, const QByteArray& value);
// The listing of a success answer, one line per field from field 5 on, as the status page and
// the command line show it. A value that cannot be shown ends it: the lines before it, and the
// reason in *reason (left empty otherwise).
QStringList statusLines(const AnswerFields& fields, QString* reason);

// Name of an ESTADO_OPERACAO value; nothing for a value without one.
std::optional<QString> operationStateName(int code);

// Strict readings; nothing when the text is not of that form.
std::optional<QDateTime> readDateTime(const QByteArray& value); // AAAAMMDDhhmmss, local time
std::optional<QDate> readDate(const QByteArray& value);         // AAAAMMDD
std::optional<int> readOperationState(const QByteArray& value);         // a decimal number
// A memory size in bytes: a number, optionally followed by B, KB, MB, GB or TB (powers of
// 1024; "4 GB", "260 MB", "1870127104").
std::optional<qint64> readMemorySize(const QByteArray& value);
