#pragma once

#include "device/Answer.h"
#include "device/AnswerFields.h"
#include "device/DeviceSession.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ModalInteraction;
class SefazMessageDialog;
struct SatLibrary;
struct LastCall;

// What the main window lends every operation: its wait cursor, its status line and the
// session field of the tests page.
struct CallHooks {
    std::function<void()> showWaitCursor;
    std::function<void()> restoreCursor;
    std::function<void(const QByteArray&)> showStatus;
    std::function<void(const QString&)> showSession;
    // The library crashed inside a call: keep now what the user set, the program may not
    // get to its normal end.
    std::function<void()> libraryFailed;
};

// How an operation departs from the standard sequence.
struct CallOptions {
    // Called when the reaction throws (the home query's red state); the error is dropped.
    std::function<void()> onReactionError;
    // The code change: the reaction's error goes on to the caller after the tax authority's
    // box and the release of the fields.
    bool letReactionErrorThrough = false;
    // The network send: the answer reaches the status line only after the fields are released.
    bool statusAfterRelease = false;
    // The tests page shows the tax authority's box inside its reaction; the session queries not
    // at all.
    bool showSefaz = true;
};

// The standard call sequence every device operation follows: wait cursor, new session number,
// the call, the answer kept as the last call's, cursor back, session field, status line, the
// answer split into its fields, the operation's reaction inside a guard, the tax authority's box, release.
class CallSequence {
public:
    // Makes the library call with the session number and returns the library's answer pointer
    // (may be null). It runs on the device thread, never the window's: it passes arguments
    // prepared (converted to 8-bit) before run() and touches no widget.
    using Call = SatCall;
    using Reaction = std::function<void(const AnswerFields&)>;

    CallSequence(LastCall& lastCall, const SatLibrary& sat, ModalInteraction& ui, QString appTitle,
                 SefazMessageDialog& sefaz, CallHooks hooks);
    ~CallSequence();

    // Runs one operation: `call` calls `function` (with the session number), `reaction` reads
    // the answer. A function the library lacks (or no library) shows a message and nothing else
    // happens. Returns false when the call could not be made (also when the library crashed
    // inside it, which is reported in a box, or crashed earlier). While the device works the
    // window keeps painting and refuses all input; run() returns only after the reaction, and
    // a run asked for while a device call is under way is refused (false, nothing shown).
    bool run(SatFunction function, const Call& call, const Reaction& reaction, const CallOptions& options = {});
    // The same with the function's own pointer type: the call cannot reach another function.
    //   calls.run<SatFunction::ExtrairLogs>([&](auto fn, int s) { return fn(s, code.data()); }, reaction);
    template <SatFunction F, typename Fn>
    bool run(const Fn& fn, const Reaction& reaction, const CallOptions& options = {})
    {
        return run(F, typedCall<F>(fn), reaction, options);
    }

    // The common reaction: a plain box with field 1, ": " and the message, decoded from UTF-8.
    // The message is field 2, or field 3 when field 2 is a four-digit extra code (a busy
    // device answers "08098|0000|SAT em processamento. ...").
    void commonMessage(const AnswerFields& fields) const;
    // A plain box with the application title as its caption.
    void message(const QString& text) const;
    // How long a call waits for another process's call to the same device to end; then
    // "SAT ocupado por outro processo" and nothing else happens.
    void setDeviceLockWait(std::chrono::milliseconds wait) { device_.setLockWait(wait); }
    // The tax authority's box, for a reaction that shows it itself (`showSefaz` false).
    void sefazMessage(const AnswerFields& fields) const;

private:
    // Steps 1 to 7: checks the entry, then cursor, session number, call, answer kept, cursor
    // back, session field and (unless `showStatus` is false) status line. The answer split into
    // its fields, or nothing when the call could not be made.
    std::optional<Answer> callOnly(SatFunction function, const Call& call, bool showStatus);

    LastCall& lastCall_;
    ModalInteraction& ui_;
    QString appTitle_;
    SefazMessageDialog& sefaz_;
    CallHooks hooks_;
    DeviceSession device_;
};

// Runs a click handler; an error that escapes it is shown in the standard error box (the
// error's text, the application title as caption) and the program goes on.
void runHandler(ModalInteraction& ui, const QString& appTitle, const std::function<void()>& handler);
