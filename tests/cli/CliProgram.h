#pragma once

// statusAnswerAt(): the status answers the program's tests force.
#include "tests/harness/StatusAnswers.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What one run of the program left behind.
struct ProgramRun {
    int code = -1;          // exit code
    bool exited = false;    // ended by itself, not by a signal (a crash) or the test's timeout
    QByteArray out;         // standard output
    QByteArray err;          // standard error
    QString outText() const { return QString::fromUtf8(out); }
};

inline const QString kTestCode = QStringLiteral("codigo-secreto-42");

// The real program in a temporary exe folder of its own (hard-linked, so that its exe folder is
// that folder), with the device library the test chooses, run in CLI mode without any display.
class CliFolder {
public:
    CliFolder();

    // The simulated device itself, as the exe folder's library.
    void addEmulator();
    // A library that answers what force() wrote and passes every other call on to the
    // simulated device.
    void addForcing();
    void addLibrary(const QString& file);
    void force(const char* function, const QByteArray& answer);
    void forceNull(const char* function);
    // A setting of the simulated device's state file.
    void setDevice(const QString& key, const QString& value);

    // The activation code the forcing library received in its last call of `function`; nothing
    // when that function was not called.
    std::optional<QByteArray> codeReceived(const char* function) const;
    // Every argument after the session number of the last call of `function`, numbers in
    // decimal; nothing when that function was not called.
    std::optional<QList<QByteArray>> argumentsReceived(const char* function) const;
    // Whether the forcing library saw any call at all.
    bool anyCall() const;
    // The next calls of `function` last `ms` milliseconds.
    void delay(const char* function, int ms);

    // The environment of a run: no display of any kind, the activation code in its variable
    // unless `code` is nothing. The device lock's folder is the test process's own.
    QProcessEnvironment environment(const std::optional<QString>& code = kTestCode) const;
    std::unique_ptr<QProcess> start(const QStringList& args, const QProcessEnvironment& env) const;
    ProgramRun run(const QStringList& args, const std::optional<QString>& code = kTestCode) const;
    static ProgramRun wait(QProcess& process, int timeoutMs = 60000);

    QString path(const QString& name) const;
    // The exe folder's device library: the first name the running build looks for.
    QString library() const;

private:
    QString deviceFile() const;

    QTemporaryDir dir_;
    QString program_;
    QMap<QString, QString> settings_;
};
