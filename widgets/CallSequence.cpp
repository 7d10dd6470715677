/*
 * Takes one device operation from the check that it may run to the release of its answer. run()
 * has callOnly() make the call and store the session number and raw answer in the shared LastCall,
 * then keeps the split fields there while the reaction and the tax authority's box read them.
 * Cursor, status line and session field are reached only through the hooks.
 */
#include "widgets/CallSequence.h"

#include "device/DeviceSession.h"
#include "platform/DeviceLock.h"
#include "device/DeviceThread.h"
#include "platform/ModalInteraction.h"
#include "satlib/SatLibrary.h"
#include "widgets/LastCall.h"
#include "device/Text.h"
#include "widgets/SefazMessageDialog.h"

#include <exception>

// The number callback holds `this`, so the object must stay at its address as long as device_ may
// call it.
CallSequence::CallSequence(LastCall& lastCall, const SatLibrary& sat, ModalInteraction& ui, QString appTitle,
                           SefazMessageDialog& sefaz, CallHooks hooks)
    : lastCall_(lastCall), ui_(ui), appTitle_(std::move(appTitle)), sefaz_(sefaz), hooks_(std::move(hooks)),
      device_(sat, {[this] { return lastCall_.sessionNumbers.draw(); }, true, true})
{
}

CallSequence::~CallSequence() = default;

void CallSequence::message(const QString& text) const
{
    ui_.message(appTitle_, text);
}

void CallSequence::commonMessage(const AnswerFields& fields) const
{
    message(codeAndMessage(fields));
}

void CallSequence::sefazMessage(const AnswerFields& fields) const
{
    showSefazMessage(fields, sefaz_, ui_);
}

std::optional<Answer> CallSequence::callOnly(SatFunction function, const Call& call, bool showStatus)
{
    // Checked before anything changes: after a refusal the cursor and the last call are as they
    // were.
    if (const std::optional<CallOutcome> refused = device_.refusal(function)) {
        if (refused->status != CallOutcome::Status::Refused)
            message(refused->message);
        return std::nullopt;
    }
    Answer answer;
    try {
        answer = readAnswer(device_.call(function, call, [this] { hooks_.showWaitCursor(); }), function);
    } catch (...) {
        hooks_.restoreCursor();
        throw;
    }
    // Stored even when the call failed, while the raw answer is replaced only after the answered()
    // check, so a failed call leaves the previous answer in place.
    lastCall_.sessionNumber = device_.sessionNumber();
    if (!answer.answered()) {
        hooks_.restoreCursor();
        // The hook runs before the box opens, so it does not wait for the user to close it.
        if (answer.status == CallOutcome::Status::Crashed && hooks_.libraryFailed)
            hooks_.libraryFailed();
        message(answer.reason);
        return std::nullopt;
    }
    // A null answer is read as an empty one: no fields, the reaction's first read ends it.
    lastCall_.answer = answer.raw;
    hooks_.restoreCursor();
    hooks_.showSession(lastCall_.sessionNumber);
    if (showStatus)
        hooks_.showStatus(lastCall_.answer);
    return answer;
}

bool CallSequence::run(SatFunction function, const Call& call, const Reaction& reaction, const CallOptions& options)
{
    std::optional<Answer> answer = callOnly(function, call, !options.statusAfterRelease);
    if (!answer)
        return false;
    // The fields are held until release, for whatever reads the whole answer meanwhile.
    const AnswerFields& fields = lastCall_.answerFields.emplace(std::move(answer->fields));
    // The reaction's error is only noted here, so the box and the release below still run. Letting
    // it through takes precedence over onReactionError; with neither set it is dropped.
    std::exception_ptr escaped;
    try {
        reaction(fields);
    } catch (...) {
        if (options.letReactionErrorThrough)
            escaped = std::current_exception();
        else if (options.onReactionError)
            options.onReactionError();
    }
    if (options.showSefaz)
        showSefazMessage(fields, sefaz_, ui_);
    // `fields` refers into this optional and must not be used from here on; the status line needs
    // only the raw answer.
    lastCall_.answerFields.reset();
    if (options.statusAfterRelease)
        hooks_.showStatus(lastCall_.answer);
    if (escaped)
        std::rethrow_exception(escaped);
    return true;
}

void runHandler(ModalInteraction& ui, const QString& appTitle, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ui.message(appTitle, QString::fromUtf8(e.what()), ModalInteraction::Icon::Error);
    }
}
