#pragma once

#include "device/AnswerFields.h"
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
    // The same with the function's own pointer type: call(F, [&](auto fn, int s) { return fn(s, ...); }).
    template <SatFunction F, typename Fn>
    CallOutcome callTyped(const Fn& fn, const std::function<void()>& beforeCall = {})
    {
        return call(
            F, [&](const SatLibrary& lib, int session) { return fn(SatEntry<F>::of(lib), session); }, beforeCall);
    }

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

// One answer of the device as the command line reads it.
struct Answer {
    bool readable = false; // an answer whose field 1 is a five-digit return code
    QString reason;      // otherwise, why there is none
    QByteArray raw;    // the answer's bytes
    AnswerFields fields;
    // A field that may run to tens of megabytes (the log) is left where it lies in `raw`,
    // not copied: its item in `fields` stays empty, and longField() gives it.
    qsizetype longFieldStart = 0;
    qsizetype longFieldSize = 0;
    QByteArrayView longField() const { return QByteArrayView(raw).sliced(longFieldStart, longFieldSize); }

    QByteArray code() const { return fields.items.value(1); }
    // The return code and its message ("08000: SAT em operação"); the code alone when the
    // answer has no message.
    QString text() const;
};

// An answer's bytes split and judged readable: field 1 must be a five-digit return code.
// `longField` (when not -1) is the field left uncopied in `raw`.
Answer readAnswer(const QByteArray& raw, int longField = -1);
// The outcome of a call as the command line reads it: a failed call or a null answer is no
// answer, with its message.
Answer readAnswer(const CallOutcome& outcome, SatFunction function, int longField = -1);
