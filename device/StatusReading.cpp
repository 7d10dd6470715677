/*
 * Picks the values a check needs out of a status answer by field position, each read on its own,
 * so one unreadable field leaves the others intact.
 */
#include "device/StatusReading.h"

#include "device/StatusListing.h"
#include "device/Text.h"

StatusReading::StatusReading(const AnswerFields& fields)
{
    const auto field = [&](int index) { return fields.items.value(index); };
    // Any bytes decode to some text, so only the count reveals a missing field: field 5 needs at
    // least six.
    if (StatusField::FirstLabelled < fields.count())
        serialNumber = fromUtf8(field(StatusField::FirstLabelled));
    if (StatusField::SoftwareVersion < fields.count())
        firmware = fromUtf8(field(StatusField::SoftwareVersion));
    state = readOperationState(field(StatusField::OperationState));
    certificateExpiry = readDate(field(StatusField::CertExpiry));
    lastCommunication = readDateTime(field(StatusField::LastContactTime));
    memoryTotal = readMemorySize(field(StatusField::MemoryTotal));
    memoryUsed = readMemorySize(field(StatusField::MemoryUsed));
    deviceClock = readDateTime(field(StatusField::CurrentTime));
}

std::optional<qint64> StatusReading::clockOffset(const QDateTime& now) const
{
    // Positive when the device is ahead: 12:00:30 against 12:00:00 gives 30.
    return deviceClock ? std::optional<qint64>(now.secsTo(*deviceClock)) : std::nullopt;
}
