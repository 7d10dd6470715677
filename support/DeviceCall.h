#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

struct SatLibrary;

// Makes one library call with the session number and returns the library's answer pointer
// (may be null). It must touch nothing but the library and arguments prepared beforehand.
using SatCall = std::function<const char*(const SatLibrary&, int sessao)>;

struct DeviceCallResult {
    enum class Status { Answered, Busy, LockFailed, Crashed };
    Status status = Status::Answered;
    QByteArray answer;       // the answer's bytes, copied at once: the library owns its text
    bool nullAnswer = false; // the library answered a null pointer
    int fault = 0;           // Crashed: the signal that stopped the call
    QString error;           // LockFailed: why
};

inline constexpr std::chrono::milliseconds kEsperaPadrao{30000};

// One library call, as both front ends make it: only while this process holds the device's
// lock (waiting up to `wait` for another process to let it go), guarded so that a crash inside
// the library ends the call and not the program.
DeviceCallResult callDevice(const SatLibrary& sat, const SatCall& call, int sessao,
                            std::chrono::milliseconds wait = kEsperaPadrao);
