#pragma once

#include <QByteArray>
#include <QString>

// The control interface of one loaded copy of the simulated device, reached through the same
// file the program loaded (the loader hands back the same instance).
class EmulatorControl {
public:
    explicit EmulatorControl(const QString& libraryPath);
    ~EmulatorControl();
    EmulatorControl(const EmulatorControl&) = delete;
    EmulatorControl& operator=(const EmulatorControl&) = delete;

    void forceNext(const char* function, const QByteArray& answer);
    void forceNullAnswer(const char* function);
    int callCount(const char* function) const;
    int argCount(const char* function) const;
    // The bytes of argument `index` of the last call (0 = the session number).
    QByteArray arg(const char* function, int index) const;
    void reset();
    void setClock(long long secondsSinceEpoch);

private:
    void* handle_;
    template <typename Fn>
    Fn fn(const char* name) const;
};
