#include "cli/ActivationCode.h"

#include "platform/ProcessGuard.h"
#include "platform/Terminal.h"
#include "device/Text.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of a code file, or why there is none.
struct FileLine {
    std::optional<QString> text;
    QString error;
};

FileLine withoutCode(const QString& error)
{
    return {std::nullopt, error};
}

// Why the file cannot hold the code, as ssh judges a key file: it must be a plain file of the
// user's own that nobody else may read or change. Empty when it may.
QString fileRefusal(const QString& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 é uma pasta, não um arquivo com o código de ativação.").arg(path);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 não é um arquivo comum (FIFO, dispositivo ou socket): o código de ativação "
                              "deve vir de um arquivo.")
            .arg(path);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("O arquivo %1 pertence a outro usuário: o código de ativação deve estar num arquivo "
                              "do próprio usuário (chmod 600).")
            .arg(path);
    if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0)
        return QStringLiteral("O arquivo %1 pode ser lido por outros usuários: proteja-o com \"chmod 600\" "
                              "antes de usá-lo para o código de ativação.")
            .arg(path);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("O arquivo %1 pode ser alterado por outros usuários: proteja-o com \"chmod 600\" "
                              "antes de usá-lo para o código de ativação.")
            .arg(path);
    return QString();
}

// The first line of the file, read through the descriptor whose permissions were checked.
FileLine readCodeFile(const QString& path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before anything is checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return withoutCode(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return withoutCode(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (const QString refusal = fileRefusal(path, st); !refusal.isEmpty()) {
        ::close(fd);
        return withoutCode(refusal);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        if (bytes.contains('\n') || bytes.size() > 65536)
            break;
    }
    ::close(fd);
    const qsizetype end = bytes.indexOf('\n');
    return {QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes), QString()};
}

} // namespace

Secret readSecret(const SecretSource& source)
{
    // From here on the process may hold the secret: no core file, no peeking by another process.
    ProcessGuard::keepMemoryPrivate();
    Secret read;
    if (!qEnvironmentVariableIsEmpty(source.variable)) {
        read.text = qEnvironmentVariable(source.variable);
        // Nor left where the library, a child or /proc/PID/environ would find it.
        ProcessGuard::eraseEnvironmentVariable(source.variable);
    } else if (source.file) {
        const FileLine fromFile = readCodeFile(*source.file);
        read.text = fromFile.text;
        read.error = fromFile.error;
    } else if (Terminal::standardInputIsTerminal()) {
        if (const std::optional<QByteArray> line = Terminal::readSecretLine(source.prompt)) {
            read.text = QString::fromUtf8(*line);
            if (!source.repeatPrompt.isEmpty()) {
                const std::optional<QByteArray> again = Terminal::readSecretLine(source.repeatPrompt);
                read.confirmation = again ? QString::fromUtf8(*again) : QString();
                return read;
            }
        }
    }
    if (read.text)
        read.confirmation = *read.text;
    else if (read.error.isEmpty())
        read.error = QStringLiteral("%1: defina a variável %2, use --%3 ARQUIVO ou rode o comando num terminal.")
                         .arg(source.what, QLatin1String(source.variable), source.fileOption);
    return read;
}
