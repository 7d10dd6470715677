#include "device/DeviceSession.h"

#include "platform/CrashGuard.h"
#include "platform/DeviceLock.h"
#include "device/DeviceThread.h"

#include <cstring>

namespace {

CallOutcome failure(CallOutcome::Status status, QString message)
{
    CallOutcome outcome;
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

// The call itself: only while this process holds the device's lock, guarded so that a crash
// inside the library ends the call and not the program.
CallOutcome callLocked(const SatLibrary& sat, const SatCall& call, const std::function<int()>& drawNumber,
                       std::chrono::milliseconds wait)
{
    CallOutcome outcome;
    QString error;
    DeviceLock lock(sat.path);
    switch (lock.take(wait, &error)) {
    case DeviceLock::Result::Taken: break;
    case DeviceLock::Result::Busy: return failure(CallOutcome::Status::Busy, kDeviceBusyMessage);
    case DeviceLock::Result::Failed:
        return failure(CallOutcome::Status::LockFailed,
                       QStringLiteral("Não foi possível obter o bloqueio do SAT: ") + error);
    }
    struct Guarded {
        const SatCall& call;
        const SatLibrary& sat;
        int session;
        const char* answer = nullptr;
        size_t length = 0;
    } guarded{call, sat, drawNumber()};
    const int fault = runCatchingCrash(
        [](void* p) {
            auto& g = *static_cast<Guarded*>(p);
            g.answer = g.call(g.sat, g.session);
            g.length = g.answer ? std::strlen(g.answer) : 0;
        },
        &guarded);
    if (fault) {
        outcome.status = CallOutcome::Status::Crashed;
        outcome.fault = fault;
        return outcome;
    }
    // Before anything else calls the library, which may reuse its buffer.
    outcome.nullAnswer = guarded.answer == nullptr;
    if (guarded.answer)
        outcome.answer = QByteArray(guarded.answer, qsizetype(guarded.length));
    return outcome;
}

} // namespace

DeviceSession::DeviceSession(const SatLibrary& library, Options options)
    : library_(library), options_(std::move(options))
{
    if (options_.callThread)
        thread_ = std::make_unique<DeviceThread>();
}

DeviceSession::~DeviceSession() = default;

std::optional<CallOutcome> DeviceSession::refusal(SatFunction function) const
{
    // The window refuses input during a call, so only a posted event could get here: never
    // two calls at once.
    if (calling_)
        return failure(CallOutcome::Status::Refused, QString());
    if (libraryFault_) {
        // Its memory may be damaged and its locks held: another call could hang or do harm.
        return failure(CallOutcome::Status::FailedBefore,
                       options_.adviseRestart
                           ? QStringLiteral("A DLL do SAT falhou numa chamada anterior e não será mais chamada. "
                                            "Feche o programa e abra-o novamente.")
                           : QStringLiteral("A DLL do SAT falhou numa chamada anterior e não será mais chamada."));
    }
    if (!library_.loaded() || !library_.entry(function)) {
        // Calling through an empty entry would crash the program: say what is missing instead.
        return failure(CallOutcome::Status::Missing, QStringLiteral("Função \"%1\" não encontrada na DLL do SAT.")
                                                         .arg(QLatin1String(satFunctionName(function))));
    }
    return std::nullopt;
}

CallOutcome DeviceSession::call(SatFunction function, const SatCall& call, const std::function<void()>& beforeCall)
{
    if (std::optional<CallOutcome> refused = refusal(function))
        return *refused;
    if (beforeCall)
        beforeCall();
    if (!options_.drawInsideLock)
        sessionNumber_ = options_.nextSessionNumber();
    const auto drawNumber = [this] {
        if (options_.drawInsideLock)
            sessionNumber_ = options_.nextSessionNumber();
        return sessionNumber_.toInt();
    };
    CallOutcome outcome;
    calling_ = true;
    try {
        // The wait for another process's call happens on the call thread too: the window
        // keeps painting meanwhile.
        const auto job = [&] { outcome = callLocked(library_, call, drawNumber, lockWait_); };
        if (thread_)
            thread_->run(job);
        else
            job();
    } catch (...) {
        calling_ = false;
        throw;
    }
    calling_ = false;
    if (outcome.status == CallOutcome::Status::Crashed) {
        libraryFault_ = outcome.fault;
        outcome.message = QStringLiteral("A DLL do SAT falhou durante \"%1\" (sinal %2). Nenhuma resposta foi recebida")
                              .arg(QLatin1String(satFunctionName(function)))
                              .arg(outcome.fault)
                          + (options_.adviseRestart ? QStringLiteral("; feche o programa e abra-o novamente.")
                                                    : QStringLiteral("."));
    }
    return outcome;
}
