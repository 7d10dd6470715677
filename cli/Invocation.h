#pragma once

#include "cli/CommandTable.h"
#include "cli/Device.h"
#include "cli/Output.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QCommandLineParser;
class ParameterStore;
class PasswordVault;

// How a command reads the code that authorises its call.
struct CodeRequest {
    bool twice = false;      // a code the device is to accept from now on: typed twice at the prompt
    bool lengthRule = true;  // trimmed, at least 8 characters; otherwise only trimmed
    bool emergency = false;  // the emergency code, from its own variable and prompt
};

inline const char kEmergencyCodeVariable[] = "BREVANT_CODIGO_EMERGENCIA";

// Exit codes of the commands other than `verificar` (which gives the monitoring states).
inline const QString kNoFileName = QStringLiteral("O nome do arquivo não foi especificado");

enum ExitCode { Success = 0, RefusedByDevice = 2, NoAnswer = 3 };

// One run of a command: its parsed options, then its activation code and its device once open().
class Invocation {
public:
    Invocation(const Command& command, const QCommandLineParser& parser);
    ~Invocation();

    const Command& command() const { return command_; }
    bool isSet(const CommandOption& option) const;
    QString value(const CommandOption& option) const;
    // The option's value, or nothing when it was not given.
    std::optional<QString> optional(const CommandOption& option) const;
    QStringList arguments() const; // the positional ones

    // A failure before or without an answer: UNKNOWN for a monitoring check, a message
    // otherwise (and, with --json, an object with "saida" 3 and "erro"); exit 3 both ways.
    int fail(const QString& reason) const;
    // The command takes --json and was given it.
    bool json() const;
    // From now on a failure's reason is kept in `into` instead of being printed (null: printed
    // again), for a command whose output itself says why.
    void keepFailures(QStringList* into) { keptFailures_ = into; }

    // The activation code, when the command needs it, before the library: a check without its
    // code ends before it disturbs the device. A command that changes the device ends here,
    // before anything is read, when it can neither ask nor was given --sim. False once the
    // failure has been reported.
    bool open(const CodeRequest& request = {});
    // False, once reported, when a command that changes the device can neither ask nor was
    // given --sim: the check open() makes first, for a command that reads other things before.
    bool mayAct() const;
    // Asks "QUESTION [s/N]" on the terminal, unless --sim was given; true only for a yes. A
    // command that changes the device asks this just before its call.
    bool confirm(const QString& question);
    const QByteArray& code() const { return code_; } // 8-bit, as the library takes it
    // Where the command writes; a failure is written there too, so a const command may write.
    Output& out() const { return output_; }
    Device& device() { return *device_; }
    // One call of F on the open device, with the activation code: call(fn, session, code) with
    // the function's own pointer type. `longField`: see Device::invoke. Nothing, once the failure
    // has been reported, when no readable answer came.
    template <SatFunction F, typename Fn>
    std::optional<Answer> call(const Fn& call, int longField = -1)
    {
        char* code = const_cast<char*>(code_.constData());
        Answer answer = device_->invoke<F>([&](auto fn, int session) { return call(fn, session, code); }, longField);
        if (!answer.readable) {
            fail(answer.reason);
            return std::nullopt;
        }
        return answer;
    }
    // The file a file option (--cfe, -o) names, nothing when it was not given. False, once
    // reported, when it was given empty.
    bool fileOption(const CommandOption& option, std::optional<QString>* path);

    // The window's parameter store, read afresh from its file (nothing when it cannot be read,
    // once the failure has been reported). What a command stores there reaches the file at once
    // with saveStore(), as the window writes it: whole, over what the file holds now.
    ParameterStore* store();
    void saveStore();

private:
    bool prepareDevice(QString* reason);

    const Command& command_;
    const QCommandLineParser& p_;
    QByteArray code_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<PasswordVault> vault_;
    std::unique_ptr<ParameterStore> store_;
    QStringList* keptFailures_ = nullptr;
    mutable Output output_;
};
