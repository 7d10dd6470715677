#pragma once

#include "device/AnswerFields.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// What a check reads of a status answer: each value, or nothing when its field is missing or
// cannot be read.
struct StatusReading {
    explicit StatusReading(const AnswerFields& fields);

    std::optional<QString> serialNumber;        // NSERIE, as the device sent it (printable or not)
    std::optional<QString> firmware;            // VER_SB, the basic software's version, as sent
    std::optional<int> state;                   // ESTADO_OPERACAO
    std::optional<QDate> certificateExpiry;     // CERT_VENCIMENTO
    std::optional<QDateTime> lastCommunication; // DH_ULTIMA, local time
    std::optional<qint64> memoryTotal;          // MT_TOTAL, bytes
    std::optional<qint64> memoryUsed;           // MT_USADA, bytes
    std::optional<QDateTime> deviceClock;       // DH_ATUAL, local time

    // The device's clock minus the machine's at `now`, in seconds.
    std::optional<qint64> clockOffset(const QDateTime& now) const;
};
