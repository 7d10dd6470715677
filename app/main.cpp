#include "cli/CommandLine.h"
#include "platform/DynamicLibrary.h"
#include "platform/MemoryReuse.h"
#include "platform/QtTranslations.h"
#include "satlib/StartOptions.h"
#include "app/WindowEntry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstdio>

#include <unistd.h>

namespace {

// The folder of the running executable, as the kernel names it (links resolved): the window's
// library is taken from there by its full path, never from the system's search path.
QString executableFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= ssize_t(sizeof path))
        return QString();
    const QByteArray file(path, n);
    return QFile::decodeName(file.left(file.lastIndexOf('/')));
}

} // namespace

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse();
    // A command runs without a window, and so without a display.
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv);
    StartOptions options;
    if (argc > 1) {
        // Read before any display is opened: --help and --version work on a bare terminal.
        QCoreApplication core(argc, argv);
        installQtTranslationsOnDemand(core); // the parser's errors
        QCommandLineParser parser;
        const StartParse parse = parseWindowArguments(parser, QCoreApplication::arguments());
        if (!parse.proceed) {
            printStartParse(parse);
            return parse.exitCode;
        }
        options = readStartOptions(parser);
    }
    // Only now are the window and Qt's drawing and widget libraries mapped.
    const QString folder = executableFolder();
    const QString library = folder + QStringLiteral("/" BREVANT_WINDOW_LIBRARY);
    QString reason = QStringLiteral("pasta do programa desconhecida");
    void* handle = folder.startsWith(QLatin1Char('/')) ? DynamicLibrary::load(library, &reason) : nullptr;
    const auto window = reinterpret_cast<WindowMain>(DynamicLibrary::resolve(handle, kWindowEntry));
    if (!window) {
        if (handle)
            reason = QStringLiteral("sem a função %1").arg(QLatin1String(kWindowEntry));
        const QByteArray message =
            QStringLiteral("Não foi possível abrir a janela do programa: %1 (%2)\n").arg(library, reason).toLocal8Bit();
        std::fputs(message.constData(), stderr);
        return 1;
    }
    return window(&argc, argv, &options);
}
