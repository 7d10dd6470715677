/*
 * Takes the device lock, runs the call under the crash guard and copies the answer into the
 * result. Each early return carries a status other than Answered.
 */
#include "DeviceCall.h"

#include "CrashGuard.h"
#include "DeviceLock.h"
#include "SatLibrary.h"

#include <cstring>

DeviceCallResult callDevice(const SatLibrary& sat, const SatCall& call, int sessao, std::chrono::milliseconds wait)
{
    DeviceCallResult result;
    DeviceLock lock(sat.path);
    switch (lock.take(wait, &result.error)) {
    case DeviceLock::Result::Taken: break;
    case DeviceLock::Result::Busy: result.status = DeviceCallResult::Status::Busy; return result;
    case DeviceLock::Result::Failed: result.status = DeviceCallResult::Status::LockFailed; return result;
    }
    // The guarded function captures nothing, so its inputs and outputs travel through this struct
    // by pointer.
    struct Guarded {
        const SatCall& call;
        const SatLibrary& sat;
        int sessao;
        const char* answer = nullptr;
        size_t length = 0;
    } guarded{call, sat, sessao};
    const int fault = runCatchingCrash(
        [](void* p) {
            auto& g = *static_cast<Guarded*>(p);
            g.answer = g.call(g.sat, g.sessao);
            // Measured inside the guard, since reading through a bad answer pointer can crash just
            // as the call can.
            g.length = g.answer ? std::strlen(g.answer) : 0;
        },
        &guarded);
    if (fault) {
        result.status = DeviceCallResult::Status::Crashed;
        result.fault = fault;
        return result;
    }
    // Before anything else calls the library, which may reuse its buffer.
    result.nullAnswer = guarded.answer == nullptr;
    // A null pointer leaves `answer` empty; nullAnswer tells it from an empty text.
    if (guarded.answer)
        result.answer = QByteArray(guarded.answer, qsizetype(guarded.length));
    return result;
}
