/*
 * Runs the complete program inside temporary folders so that a test can use it like an installed
 * one. Files go into the exe folder first, start() then hands the scripted interaction, the clock
 * and the vault to start-up, and device() gives access to the simulated library beside the
 * program. The window gets plain pointers to members of this object, so it must not outlive it.
 */
#include "tests/harness/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString emulatorLibraryPath()
{
    return QStringLiteral(BREVANT_EMULATOR_PATH);
}

QString programExecutablePath()
{
    return QStringLiteral(BREVANT_PROGRAM_PATH);
}

QStringList programCommand(const QString& program)
{
    // An empty setting yields no parts, so the command is just the program; "a|b" yields a, b and
    // then the program.
    QStringList command = QStringLiteral(BREVANT_PROGRAM_EMULATOR).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    command << program;
    return command;
}

TestProgram::TestProgram()
    : vault(std::make_unique<SodiumPasswordVault>(QDir(userConfigDir.path()).filePath(QStringLiteral("brevant/key"))))
{
}

TestProgram::~TestProgram()
{
    // The window goes first, so that boxes shown while it closes can still take their answers
    // before the queue is checked.
    finish();
    EXPECT_TRUE(ui.queueEmpty()) << "the test scripted answers that nothing asked for";
}

void TestProgram::addEmulator(const QString& name)
{
    const QString target = path(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(emulatorLibraryPath(), target))
        ADD_FAILURE() << "cannot copy the simulated device to " << target.toStdString();
}

void TestProgram::addFile(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << name.toStdString();
}

MainWindow& TestProgram::start(const BuildFlavor& flavor)
{
    flavor_ = flavor;
    AppContext context;
    context.exeDir = exeDir.path();
    context.programFile = programFile.isEmpty() ? programExecutablePath() : programFile;
    context.installedGuide = installedGuide;
    context.flavor = flavor;
    context.ui = &ui;
    context.clock = &clock;
    context.vault = vault.get();
    window_ = startProgram(context);
    return *window_;
}

void TestProgram::finish()
{
    window_.reset();
}

EmulatorControl& TestProgram::device(const QString& name)
{
    QString file = name;
    if (file.isEmpty()) {
        for (const QString& candidate : flavor_.libraryFiles)
            if (QFile::exists(path(candidate))) {
                file = candidate;
                break;
            }
    }
    // One control is kept per file name, so repeated calls return the same object.
    auto& slot = devices_[file];
    if (!slot)
        slot = std::make_shared<EmulatorControl>(path(file));
    return *slot;
}

QString TestProgram::path(const QString& name) const
{
    return QDir(exeDir.path()).filePath(name);
}

QByteArray TestProgram::fileBytes(const QString& name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
