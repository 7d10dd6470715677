#pragma once

#include "app/AppContext.h"
#include "tests/harness/EmulatorControl.h"
#include "platform/PasswordVault.h"
#include "tests/harness/ScriptedInteraction.h"
#include "device/SessionNumbers.h"
#include "tests/harness/TestValues.h"
#include "app/WindowStartup.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

// A clock the test sets; every reading moves it on by one millisecond, as a real clock would
// between two readings of a busy loop.
class TestClock final : public Clock {
public:
    QTime now = QTime(10, 20, 30, 400);
    QTime timeOfDay() override
    {
        const QTime t = now;
        now = now.addMSecs(1);
        return t;
    }
};

// A whole program (start-up and main window) in a temporary exe folder, with the library files
// the test chooses and the scripted interaction.
class TestProgram {
public:
    TestProgram();
    ~TestProgram();

    // The simulated device copied into the exe folder under `name`; without a name, under the
    // first library name of the running build.
    void addEmulator(const QString& name = BuildFlavor::current().libraryFiles.first());
    // Any other file in the exe folder (a broken library, a prepared Parametros.xml, ...).
    void addFile(const QString& name, const QByteArray& bytes);
    // Runs start-up: the configuration check, the main window and its dialogs.
    MainWindow& start(const BuildFlavor& flavor = BuildFlavor::current());
    // Destroys the window as the end of the program does (the parameters are written back).
    void finish();

    MainWindow& window() { return *window_; }
    // The control interface of the device copied as `name` (the one the window loaded).
    EmulatorControl& device(const QString& name = QString());

    QString path(const QString& name) const;
    QByteArray fileBytes(const QString& name) const;

    QTemporaryDir exeDir;
    QTemporaryDir userConfigDir;
    // The executable the window takes for its own (its version, the guide beside it); empty:
    // the program of this build.
    QString programFile;
    // The installed guide as an installed program knows it; empty: a build or a portable copy.
    QString installedGuide;
    ScriptedInteraction ui;
    TestClock clock;
    std::unique_ptr<SodiumPasswordVault> vault;

private:
    std::unique_ptr<MainWindow> window_;
    QMap<QString, std::shared_ptr<EmulatorControl>> devices_;
    BuildFlavor flavor_ = BuildFlavor::current();
};

// The file names of the built pieces the tests use.
QString emulatorLibraryPath();
QString programExecutablePath();
// The command line that runs a program of this build in another process: the emulator first
// where the kernel cannot run the build's programs itself (32 bits under qemu-i386), then the
// program.
QStringList programCommand(const QString& program);
