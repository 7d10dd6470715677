/*
 * Runs the real program as a child process inside a temporary folder and trades files with the
 * device library placed there. A test first places a library, then writes answers under respostas,
 * then starts a run, and afterwards reads what the library recorded under chamadas. Both folders
 * are made by addForcing(), so force(), forceNull() and delay() need it to come first. Setup
 * failures are reported without stopping the caller, so the test goes on and ends as failed.
 */
#include "tests/cli/CliProgram.h"

#include "satlib/BuildFlavor.h"
#include "tests/harness/TestProgram.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Under qemu-i386 the emulated test program cannot start another process through QProcess (the
// emulator refuses the way Qt creates one; a plain fork, as the terminal test makes, works), so
// these tests, which run the real program in another process, skip there and run wherever the
// kernel runs the 32-bit program itself.
class NoProcessesUnderEmulation : public ::testing::Environment {
public:
    void SetUp() override
    {
        // More than one word means that something has to stand before the program to run it; the
        // empty path serves only to count the words.
        if (programCommand(QString()).size() > 1)
            GTEST_SKIP() << "the test program runs under a user-mode emulator, where QProcess cannot start the "
                            "program";
    }
};

// googletest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kNoProcessesUnderEmulation =
    ::testing::AddGlobalTestEnvironment(new NoProcessesUnderEmulation);

} // namespace

CliFolder::CliFolder()
    : dir_(QStringLiteral(CLI_TEST_ROOT "/run-XXXXXX")), program_(QDir(dir_.path()).filePath(QStringLiteral("brevant")))
{
    // A hard link where the file system allows it (the build folder's), a copy elsewhere.
    if (::link(QFile::encodeName(programExecutablePath()).constData(), QFile::encodeName(program_).constData()) != 0
        && !QFile::copy(programExecutablePath(), program_))
        ADD_FAILURE() << "cannot place the program in " << dir_.path().toStdString();
}

QString CliFolder::path(const QString& name) const
{
    return QDir(dir_.path()).filePath(name);
}

QString CliFolder::library() const
{
    return path(BuildFlavor::current().libraryFiles.first());
}

void CliFolder::addLibrary(const QString& file)
{
    const QString target = library();
    // QFile::copy() does not overwrite, so the old library must go first; this lets a later call
    // replace an earlier one.
    QFile::remove(target);
    if (!QFile::copy(file, target))
        ADD_FAILURE() << "cannot copy " << file.toStdString();
}

// The state file is named after the simulated device's own file, which addForcing() stores as
// emulador.so beside the forcing library. Settings therefore have to be written after the library
// is placed.
QString CliFolder::deviceFile() const
{
    return QFile::exists(path(QStringLiteral("emulador.so"))) ? path(QStringLiteral("emulador.so.estado"))
                                                              : library() + QStringLiteral(".estado");
}

void CliFolder::addEmulator()
{
    addLibrary(emulatorLibraryPath());
}

void CliFolder::addForcing()
{
    addLibrary(QStringLiteral(FORCING_SAT_PATH));
    // Fails when emulador.so already exists, so a folder takes this call once.
    if (!QFile::copy(emulatorLibraryPath(), path(QStringLiteral("emulador.so"))))
        ADD_FAILURE() << "cannot copy the simulated device";
    QDir(dir_.path()).mkpath(QStringLiteral("respostas"));
    QDir(dir_.path()).mkpath(QStringLiteral("chamadas"));
}

// Opening truncates, so a second answer replaces the first. An empty answer passes the size check
// (0 == 0) and leaves an empty file.
void CliFolder::force(const char* function, const QByteArray& answer)
{
    QFile f(path(QStringLiteral("respostas/") + QLatin1String(function)));
    if (!f.open(QIODevice::WriteOnly) || f.write(answer) != answer.size())
        ADD_FAILURE() << "cannot force " << function;
}

void CliFolder::forceNull(const char* function)
{
    QFile f(path(QStringLiteral("respostas/") + QLatin1String(function) + QStringLiteral(".nula")));
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot force " << function;
}

// Rewrites the whole file from settings_, one key=value line per setting, so earlier settings
// survive a later call.
void CliFolder::setDevice(const QString& key, const QString& value)
{
    settings_.insert(key, value);
    QByteArray text;
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it)
        text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
    QFile f(deviceFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        ADD_FAILURE() << "cannot write the device's settings";
}

QProcessEnvironment CliFolder::environment(const std::optional<QString>& code) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "BREVANT_CODIGO_ATIVACAO"})
        env.remove(QLatin1String(name));
    if (code)
        env.insert(QStringLiteral("BREVANT_CODIGO_ATIVACAO"), *code);
    // What the program keeps for the user (its recent session numbers) stays in the folder.
    env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("estado")));
    return env;
}

std::unique_ptr<QProcess> CliFolder::start(const QStringList& args, const QProcessEnvironment& env) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir_.path());
    // May begin with a launcher before the program's path; QProcess wants that first word apart
    // from the arguments.
    QStringList command = programCommand(program_);
    const QString first = command.takeFirst();
    process->start(first, command + args);
    process->closeWriteChannel(); // standard input: no terminal, and at its end at once
    return process;
}

ProgramRun CliFolder::wait(QProcess& process, int timeoutMs)
{
    ProgramRun e;
    if (!process.waitForFinished(timeoutMs)) {
        // kill() only asks for the end; the second wait collects the exit and the remaining output
        // before they are read. exited stays false.
        process.kill();
        process.waitForFinished();
    } else {
        e.exited = process.exitStatus() == QProcess::NormalExit;
    }
    e.code = process.exitCode();
    e.out = process.readAllStandardOutput();
    e.err = process.readAllStandardError();
    return e;
}

ProgramRun CliFolder::run(const QStringList& args, const std::optional<QString>& code) const
{
    const std::unique_ptr<QProcess> process = start(args, environment(code));
    return wait(*process);
}

std::optional<QList<QByteArray>> CliFolder::argumentsReceived(const char* function) const
{
    QFile f(path(QStringLiteral("chamadas/") + QLatin1String(function) + QStringLiteral(".args")));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Two arguments a and b, each followed by a NUL, split into three parts, the last one empty.
    QList<QByteArray> args = f.readAll().split('\0');
    args.removeLast(); // each argument ends with its NUL
    return args;
}

// A folder that was not made lists no files and so counts as no call.
bool CliFolder::anyCall() const
{
    return !QDir(path(QStringLiteral("chamadas"))).entryList(QDir::Files).isEmpty();
}

void CliFolder::delay(const char* function, int ms)
{
    QFile f(path(QStringLiteral("respostas/") + QLatin1String(function) + QStringLiteral(".demora")));
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(ms)) <= 0)
        ADD_FAILURE() << "cannot delay " << function;
}

std::optional<QByteArray> CliFolder::codeReceived(const char* function) const
{
    QFile f(path(QStringLiteral("chamadas/") + QLatin1String(function)));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}
