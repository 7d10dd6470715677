#pragma once

#include "device/AnswerFields.h"
#include "device/SessionNumbers.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the window keeps of its last device call: the status line, the session field and the
// operations that read the whole answer take it from here. One object, owned by the main
// window; operations never overlap, so nothing here needs locking.
struct LastCall {
    explicit LastCall(Clock& clock) : sessionNumbers(clock) {}

    QByteArray answer;                         // the last answer, as received
    std::optional<AnswerFields> answerFields;  // its fields, during one operation only
    QString sessionNumber;                     // session number of the last call
    SessionNumbers sessionNumbers;             // the ring of the last 100 numbers
};
