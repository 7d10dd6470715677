#pragma once

#include <QByteArray>

#include <optional>

// The terminal on standard input, for a secret typed by a person.
namespace Terminal {
bool standardInputIsTerminal();
// Shows `prompt` on standard error and reads one line from standard input without echo; the
// echo comes back even when the program is interrupted meanwhile, and goes away again when a
// stopped program (Ctrl-Z) continues. Nothing when input ends.
std::optional<QByteArray> readSecretLine(const QByteArray& prompt);
} // namespace Terminal
