/*
 * Gets the activation code from the first source at hand: the variable, then the file, then a
 * prompt without echo. obterCodigoAtivacao() chooses the source, doArquivo() opens, checks and
 * reads a file, and the text found goes through activationCode() last. A caller tests codigo and,
 * when it is empty, shows erro.
 */
#include "CodigoAtivacao.h"

#include "DeviceRules.h"
#include "Terminal.h"
#include "Text.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CodigoAtivacao falta(const QString& erro)
{
    return {std::nullopt, erro};
}

// The first line of the file, read through the descriptor whose permissions were checked.
CodigoAtivacao doArquivo(const QString& caminho)
{
    // O_NOCTTY keeps a terminal device given as the path from becoming the controlling terminal;
    // O_CLOEXEC closes the descriptor in a program started by exec.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return falta(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                         .arg(caminho, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        ::close(fd);
        return falta(QStringLiteral("O arquivo %1 pode ser lido por outros usuários: proteja-o com \"chmod 600\" "
                                    "antes de usá-lo para o código de ativação.")
                         .arg(caminho));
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
        // Tested after each piece of up to 4096 bytes, so a file without a line break is cut off
        // soon after 65536 bytes.
        if (bytes.contains('\n') || bytes.size() > 65536)
            break;
    }
    ::close(fd);
    const qsizetype fim = bytes.indexOf('\n');
    return {QString::fromUtf8(fim >= 0 ? bytes.left(fim) : bytes), QString()};
}

} // namespace

CodigoAtivacao obterCodigoAtivacao(const std::optional<QString>& arquivo)
{
    CodigoAtivacao lido;
    if (!qEnvironmentVariableIsEmpty(kVariavelCodigo)) {
        lido.codigo = qEnvironmentVariable(kVariavelCodigo);
    } else if (arquivo) {
        // A file that was given but refused ends the search: the prompt is not tried after it.
        lido = doArquivo(*arquivo);
    } else if (Terminal::standardInputIsTerminal()) {
        const std::optional<QByteArray> linha = Terminal::readSecretLine("Código de ativação do SAT: ");
        if (linha)
            lido.codigo = QString::fromUtf8(*linha);
    }
    if (!lido.codigo) {
        // The reason doArquivo() gave is kept; this general one is for when no source gave
        // anything.
        if (lido.erro.isEmpty())
            lido.erro = QStringLiteral("Código de ativação não informado: defina a variável %1, use --codigo-arquivo "
                                       "ARQUIVO ou rode o comando num terminal.")
                            .arg(QLatin1String(kVariavelCodigo));
        return lido;
    }
    lido.codigo = activationCode(*lido.codigo);
    if (!lido.codigo)
        return falta(kCodigoCurto);
    return lido;
}
