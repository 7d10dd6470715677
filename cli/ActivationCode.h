#pragma once

#include <QString>

#include <optional>

// The activation code of a command, never from the command line itself (the process list and
// the shell's history would show it): Invocation::open() reads it with readSecret() from the
// environment variable BREVANT_CODIGO_ATIVACAO, the file given with --codigo-arquivo (refused
// when its group or others may read it), or a prompt without echo when standard input is a
// terminal. It is never printed, logged or stored.
inline const char kActivationCodeVariable[] = "BREVANT_CODIGO_ATIVACAO";

// Where one secret may come from, in this order: the variable, the private file, the prompt.
struct SecretSource {
    const char* variable;
    std::optional<QString> file; // the file option's value, when given
    QString fileOption;          // that option's name, for the message when there is no secret
    QString what;                // "Código de ativação não informado", that message's start
    QByteArray prompt;
    QByteArray repeatPrompt;     // a new secret is typed twice at the prompt; empty: once
};

// A secret as given, untrimmed; `confirmation` is the second typing at the prompt, or the same
// text when the secret came from the variable or the file.
struct Secret {
    std::optional<QString> text;
    QString confirmation;
    QString error; // why there is none
};

// Reads one secret and erases the variable it came from. It is never printed or logged.
Secret readSecret(const SecretSource& source);
