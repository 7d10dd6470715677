#pragma once

#include "DeviceSession.h"
#include "SessionNumbers.h"

#include <chrono>

// The command line's device: the library and one session over it, calls on the caller's thread.
class Device {
public:
    explicit Device(std::chrono::milliseconds espera);

    // Loads the library at `caminho` and binds its functions; false with the reason.
    bool abrir(const QString& caminho, QString* motivo);

    // One call of F: call(fn, sessao) with the function's own pointer type.
    template <SatFunction F, typename Fn>
    Resposta chamar(const Fn& call)
    {
        return lerResposta(session_.callTyped<F>(call), F);
    }

    const QString& sessaoAtual() const { return session_.sessaoAtual(); }

private:
    SystemClock clock_;
    SessionNumbers sessoes_{clock_};
    SatLibrary sat_;
    DeviceSession session_;
};
