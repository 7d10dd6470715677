#pragma once

#include <QString>

#include <optional>

// The activation code of a command, never from the command line itself (the process list and
// the shell's history would show it). In this order: the environment variable
// BREVANT_CODIGO_ATIVACAO; the file given with --codigo-arquivo, refused when its group or
// others may read it; a prompt without echo when standard input is a terminal. The code is
// trimmed and must keep at least 8 characters. It is never printed, logged or stored.
struct CodigoAtivacao {
    std::optional<QString> codigo;
    QString erro; // why there is none
};

CodigoAtivacao obterCodigoAtivacao(const std::optional<QString>& arquivo);

inline const char kVariavelCodigo[] = "BREVANT_CODIGO_ATIVACAO";
