#pragma once

#include "CallGuard.h"
#include "DeviceSession.h"
#include "RecentSessions.h"

#include <QString>

#include <algorithm>
#include <chrono>

// The command line's device: the library and one session over it, calls on the caller's thread.
// Session numbers come from the system's random source, kept for the user across runs.
class Device {
public:
    // `espera` is the whole command's wait for other processes, over all its calls, so that a
    // monitoring system's timeout can be set above it.
    explicit Device(std::chrono::milliseconds espera);

    // Loads the library at `caminho` and binds its functions; false with the reason.
    bool abrir(const QString& caminho, QString* motivo);

    // One call of F: call(fn, sessao) with the function's own pointer type. `longField`: a
    // field of the answer left uncopied (Resposta::longField()).
    template <SatFunction F, typename Fn>
    Resposta chamar(const Fn& call, int longField = -1)
    {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(prazo_ - std::chrono::steady_clock::now());
        session_.setLockWait(std::max(resta, std::chrono::milliseconds(0)));
        const CallGuard guard(satFunctionName(F), avisoEspera_);
        return lerResposta(session_.callTyped<F>(call), F, longField);
    }

    const QString& sessaoAtual() const { return session_.sessaoAtual(); }
    // Show on standard error, while a call lasts, that the program waits for the device.
    void mostrarEspera(bool mostrar) { avisoEspera_ = mostrar; }

private:
    RecentSessions sessoes_{RecentSessions::defaultFile()};
    SatLibrary sat_;
    DeviceSession session_;
    std::chrono::steady_clock::time_point prazo_;
    bool avisoEspera_ = false;
};
