#pragma once

#include "device/AnswerFields.h"
#include "device/DeviceSession.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One call's answer as both front ends read it: what became of the call, the answer's bytes and
// their fields.
struct Answer {
    CallOutcome::Status status = CallOutcome::Status::Answered; // what became of the call
    bool readable = false; // an answer whose field 1 is a five-digit return code
    QString reason;        // otherwise, why there is none
    QByteArray raw;        // the answer's bytes
    AnswerFields fields;
    // A field that may run to tens of megabytes (the log) is left where it lies in `raw`,
    // not copied: its item in `fields` stays empty, and longField() gives it.
    qsizetype longFieldStart = 0;
    qsizetype longFieldSize = 0;
    QByteArrayView longField() const { return QByteArrayView(raw).sliced(longFieldStart, longFieldSize); }

    // The library answered (perhaps nothing: then `raw` and `fields` are empty).
    bool answered() const { return status == CallOutcome::Status::Answered; }
    // Another process kept the device past the wait.
    bool busy() const { return status == CallOutcome::Status::Busy; }
    QByteArray code() const { return fields.items.value(1); }
    // The return code and its message ("08000: SAT em operação"); the code alone when the
    // answer has no message.
    QString text() const;
};

// An answer's bytes split at every "|" and judged readable: field 1 must be a five-digit return
// code. `longField` (when not -1) is the field left uncopied in `raw`.
Answer readAnswer(const QByteArray& raw, int longField = -1);
// The outcome of a call: a failed call is no answer, with its status and message; a null answer
// is no answer either ("não devolveu resposta"), with no fields.
Answer readAnswer(const CallOutcome& outcome, SatFunction function, int longField = -1);
