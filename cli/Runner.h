#pragma once

#include "CamposRetorno.h"
#include "DeviceCall.h"
#include "SatLibrary.h"
#include "SessionNumbers.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// One answer of the device as the command line reads it.
struct Resposta {
    bool obtida = false; // an answer whose field 1 is a five-digit return code
    QString motivo;      // otherwise, why there is none
    QByteArray bruta;    // the answer's bytes
    CamposRetorno campos;

    QByteArray codigo() const { return campos.items.value(1); }
    // The return code and its message ("08000: SAT em operação"); the code alone when the
    // answer has no message.
    QString texto() const;
};

// An answer's bytes split and judged readable: field 1 must be a five-digit return code.
Resposta lerResposta(const QByteArray& bruta);

// The command line's device: the library, the session numbers and the lock, one call at a time.
class Runner {
public:
    explicit Runner(std::chrono::milliseconds espera) : sessoes_(clock_), espera_(espera) {}

    // Loads the library at `caminho` and binds its functions; false with the reason.
    bool abrir(const QString& caminho, QString* motivo);

    // One call through `entry` (the library's function, `name` its exported name): a new
    // session number, the device's lock around the call, the answer copied and split.
    Resposta chamar(const char* name, const void* entry, const SatCall& call);

    const SatLibrary& sat() const { return sat_; }
    const QString& sessaoAtual() const { return sessaoAtual_; }

private:
    SystemClock clock_;
    SessionNumbers sessoes_;
    SatLibrary sat_;
    std::chrono::milliseconds espera_;
    QString sessaoAtual_;
    int falha_ = 0; // the signal that stopped an earlier call: the library is not called again
};
