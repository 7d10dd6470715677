#pragma once

#include "AnswerFields.h"
#include "SessionNumbers.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The program's shared state, by the names every operation uses. One object, owned by the main
// window; operations never overlap, so nothing here needs locking.
struct SharedState {
    explicit SharedState(Clock& clock) : sessoes(clock) {}

    QByteArray retornoSat;                       // the last answer, as received
    std::optional<AnswerFields> camposRetorno;  // its fields, during one operation only
    QString sessaoAtual;                         // session number of the last call
    SessionNumbers sessoes;                      // the ring of the last 100 numbers
    QString codigoValidado;                      // code confirmed in the activation code prompt
    int dialogoCancelado = 1;                    // 0 when the last prompt or test dialog was confirmed
};
