#pragma once

#include "cli/CallGuard.h"
#include "device/Answer.h"
#include "device/DeviceSession.h"
#include "device/RecentSessions.h"

#include <QString>

#include <algorithm>
#include <chrono>

// The command line's device: the library and one session over it, calls on the caller's thread.
// Session numbers come from the system's random source, kept for the user across runs.
class Device {
public:
    // `waitBudget` is the whole command's wait for other processes, over all its calls, so that a
    // monitoring system's timeout can be set above it.
    explicit Device(std::chrono::milliseconds waitBudget);

    // Loads the library at `path` and binds its functions; false with the reason.
    bool loadLibrary(const QString& path, QString* reason);

    // One call of F: call(fn, session) with the function's own pointer type. `longField`: a
    // field of the answer left uncopied (Answer::longField()).
    template <SatFunction F, typename Fn>
    Answer invoke(const Fn& call, int longField = -1)
    {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        session_.setLockWait(std::max(remaining, std::chrono::milliseconds(0)));
        const CallGuard guard(satFunctionName(F), showWait_);
        return readAnswer(session_.call(F, typedCall<F>(call)), F, longField);
    }

    const QString& sessionNumber() const { return session_.sessionNumber(); }
    // Show on standard error, while a call lasts, that the program waits for the device.
    void setShowWait(bool show) { showWait_ = show; }

private:
    RecentSessions sessions_{RecentSessions::defaultFile()};
    SatLibrary sat_;
    DeviceSession session_;
    std::chrono::steady_clock::time_point deadline_;
    bool showWait_ = false;
};
