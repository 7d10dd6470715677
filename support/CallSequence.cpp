/*
 * Carries one library call from its preliminary checks to what the user sees. run() goes through
 * callOnly(), which makes the call on the device thread and keeps the raw answer in
 * state_.retornoSat; split() then cuts it into state_.camposRetorno for the reaction, and
 * release() drops those fields. A crash in the library sets libraryFault_, after which this object
 * refuses further calls. runHandler() stands outside all this and turns an escaping exception into
 * a message.
 */
#include "CallSequence.h"

#include "DeviceCall.h"
#include "DeviceLock.h"
#include "DeviceThread.h"
#include "ExtractStrings.h"
#include "ModalInteraction.h"
#include "SatLibrary.h"
#include "SharedState.h"
#include "Text.h"
#include "UMSefaz.h"

#include <exception>

CamposRetorno::MissingField::MissingField(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

QString mensagemComum(const CamposRetorno& campos)
{
    // The text is field 2, or field 3 when an extra code comes before it; an answer too short for
    // the index throws MissingField.
    return fromUtf8(campos[1] + ": " + campos[campos.hasExtraCode() ? 3 : 2]);
}

CallSequence::CallSequence(SharedState& state, const SatLibrary& sat, ModalInteraction& ui, QString appTitle,
                           TFMSefaz& sefaz, CallHooks hooks)
    : state_(state), sat_(sat), ui_(ui), appTitle_(std::move(appTitle)), sefaz_(sefaz), hooks_(std::move(hooks)),
      device_(std::make_unique<DeviceThread>())
{
}

CallSequence::~CallSequence() = default;

void CallSequence::message(const QString& text) const
{
    ui_.message(appTitle_, text);
}

void CallSequence::commonMessage(const CamposRetorno& campos) const
{
    message(mensagemComum(campos));
}

void CallSequence::sefazMessage(const CamposRetorno& campos) const
{
    MostraMSefaz(campos, sefaz_, ui_);
}

bool CallSequence::callOnly(const char* name, const void* entry, const Call& call, bool showStatus)
{
    // Input is refused during a call, so only a posted event could get here: never two calls
    // at once.
    if (device_->busy())
        return false;
    if (libraryFault_) {
        // Its memory may be damaged and its locks held: another call could hang or do harm.
        message(QStringLiteral("A DLL do SAT falhou numa chamada anterior e não será mais chamada. "
                               "Feche o programa e abra-o novamente."));
        return false;
    }
    if (!sat_.loaded() || !entry) {
        // Calling through an empty entry would crash the program: say what is missing instead.
        message(QStringLiteral("Função \"%1\" não encontrada na DLL do SAT.").arg(QLatin1String(name)));
        return false;
    }
    hooks_.cursorWait();
    // Stored before the call, so the number stays in the state even when the call fails;
    // showSession runs only after an answer.
    state_.sessaoAtual = state_.sessoes.geranumsessao();
    const int sessao = state_.sessaoAtual.toInt();
    DeviceCallResult result;
    try {
        // The wait for another process's call happens on the device thread too: the window
        // keeps painting meanwhile.
        device_->run([&] { result = callDevice(sat_, call, sessao, lockWait_); });
    } catch (...) {
        hooks_.cursorDefault();
        throw;
    }
    switch (result.status) {
    case DeviceCallResult::Status::Answered: break;
    case DeviceCallResult::Status::Busy:
        hooks_.cursorDefault();
        message(kSatOcupado);
        return false;
    case DeviceCallResult::Status::LockFailed:
        hooks_.cursorDefault();
        message(QStringLiteral("Não foi possível obter o bloqueio do SAT: ") + result.error);
        return false;
    case DeviceCallResult::Status::Crashed:
        // The signal number is never zero here, so it also serves as the flag tested at the top of
        // later calls.
        libraryFault_ = result.fault;
        hooks_.cursorDefault();
        if (hooks_.libraryFailed)
            hooks_.libraryFailed();
        message(QStringLiteral("A DLL do SAT falhou durante \"%1\" (sinal %2). Nenhuma resposta foi recebida; "
                               "feche o programa e abra-o novamente.")
                    .arg(QLatin1String(name))
                    .arg(result.fault));
        return false;
    }
    // Reached only with an answer, so a failed call leaves the previous one in place. A null
    // answer arrives here as empty bytes.
    state_.retornoSat = result.answer;
    hooks_.cursorDefault();
    hooks_.showSession(state_.sessaoAtual);
    if (showStatus)
        hooks_.showStatus(state_.retornoSat);
    return true;
}

CamposRetorno& CallSequence::split()
{
    // A fresh list each time, because ExtractStrings2 appends. An empty answer leaves it with no
    // fields, and reading any of them throws.
    state_.camposRetorno.emplace();
    ExtractStrings2(CharSet{'|'}, CharSet{}, state_.retornoSat.constData(), &state_.camposRetorno->items);
    return *state_.camposRetorno;
}

void CallSequence::release()
{
    state_.camposRetorno.reset();
}

// True means the library answered, even when the reaction threw and the error was absorbed here;
// false means callOnly() stopped and the reaction never ran.
bool CallSequence::run(const char* name, const void* entry, const Call& call, const Reaction& reaction,
                       const CallOptions& options)
{
    if (!callOnly(name, entry, call, !options.statusAfterRelease))
        return false;
    CamposRetorno& campos = split();
    std::exception_ptr escaped;
    try {
        reaction(campos);
    } catch (...) {
        // The error is held, not rethrown at once, so that the steps below still run: the Sefaz
        // message, the release and the late status.
        if (options.letReactionErrorThrough)
            escaped = std::current_exception();
        else if (options.onReactionError)
            options.onReactionError();
    }
    if (options.showSefaz)
        MostraMSefaz(campos, sefaz_, ui_);
    // Ends the life of the object `campos` refers to, so nothing below may use it; retornoSat
    // survives for showStatus.
    release();
    if (options.statusAfterRelease)
        hooks_.showStatus(state_.retornoSat);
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
