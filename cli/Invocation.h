#pragma once

#include "CommandTable.h"
#include "Device.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QCommandLineParser;

// Exit codes of the commands other than `verificar` (which gives the monitoring states).
enum Saida { Sucesso = 0, RecusadoPeloSat = 2, SemResposta = 3 };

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
    // otherwise; exit 3 both ways.
    int falha(const QString& motivo) const;
    // From now on a failure's reason is kept in `into` instead of being printed (null: printed
    // again), for a command whose output itself says why.
    void keepFailures(QStringList* into) { keptFailures_ = into; }

    // The activation code, when the command needs it, before the library: a check without its
    // code ends before it disturbs the device. False once the failure has been reported.
    bool open();
    const QByteArray& codigo() const { return codigo_; } // 8-bit, as the library takes it
    Device& device() { return *device_; }

private:
    bool prepararDevice(QString* motivo);

    const Command& command_;
    const QCommandLineParser& p_;
    QByteArray codigo_;
    std::unique_ptr<Device> device_;
    QStringList* keptFailures_ = nullptr;
};
