#pragma once

#include "platform/DeviceLock.h"
#include "satlib/SatLibrary.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceThread;

// Makes one library call with the session number and returns the library's answer pointer
// (may be null). It runs on the device thread when there is one: it touches nothing but the
// library and arguments prepared (converted to 8-bit) beforehand.
using SatCall = std::function<const char*(const SatLibrary&, int session)>;

// A call of F through the function's own pointer type, so that it cannot pass another function's
// arguments: typedCall<F>([&](auto fn, int s) { return fn(s, ...); }). `fn` must outlive the call.
template <SatFunction F, typename Fn>
SatCall typedCall(const Fn& fn)
{
    return [&fn](const SatLibrary& lib, int session) { return fn(SatEntry<F>::of(lib), session); };
}

inline constexpr std::chrono::milliseconds kDefaultLockWait{30000};

// What became of one call.
struct CallOutcome {
    enum class Status {
        Answered,      // the library answered (perhaps a null pointer: `nullAnswer`)
        Refused,       // a call is already under way in this process; nothing was done
        Missing,       // no library, or it lacks the function
        FailedBefore,  // the library crashed in an earlier call and is not called again
        Busy,          // another process kept the device past the wait
        LockFailed,    // the device's lock could not be taken at all
        Crashed,       // the library crashed inside this call
    };
    Status status = Status::Answered;
    QByteArray answer;       // Answered: the answer's bytes, copied at once (the library owns its text)
    bool nullAnswer = false; // Answered: the library gave a null pointer
    int fault = 0;           // Crashed: the signal that stopped the call
    QString message;         // every other status: what to tell the user

    bool answered() const { return status == Status::Answered; }
};

// The device as both front ends call it: the loaded library, the session numbers, the lock
// shared with other processes, the crash latch and (for the window) the call thread. One call
// at a time; each draws a new session number, waits for another process's call to end, calls
// the library guarded against its crash and copies its answer.
class DeviceSession {
public:
    struct Options {
        // Draws the next session number (six digits).
        std::function<QString()> nextSessionNumber;
        // Run calls on a thread of their own while the caller's event loop keeps running (the
        // window); otherwise calls run on the caller's thread (the command line).
        bool callThread = false;
        // The window can be closed and opened again: its messages about a failed library say so.
        bool adviseRestart = false;
        // Draw the number once the device's lock is held (numbers kept in a file that other
        // processes of the user share); otherwise before the wait for the lock.
        bool drawInsideLock = false;
    };

    DeviceSession(const SatLibrary& library, Options options);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Why `function` cannot be called now (Refused, Missing, FailedBefore), or nothing.
    std::optional<CallOutcome> refusal(SatFunction function) const;
    // One call of `function` through `call`. `beforeCall` runs once the call is sure to be
    // tried, before the session number is drawn (the window's wait cursor).
    CallOutcome call(SatFunction function, const SatCall& call, const std::function<void()>& beforeCall = {});

    // The session number of the last call ("" before the first).
    const QString& sessionNumber() const { return sessionNumber_; }
    // How long a call waits for another process's call to the same device.
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

private:
    const SatLibrary& library_;
    Options options_;
    std::unique_ptr<DeviceThread> thread_;
    bool calling_ = false;
    QString sessionNumber_;
    int libraryFault_ = 0; // the signal that stopped an earlier call
    std::chrono::milliseconds lockWait_ = kDefaultLockWait;
};
