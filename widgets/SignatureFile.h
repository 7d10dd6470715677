#pragma once

#include <QString>

#include <optional>

class ModalInteraction;

// Reads an application signature from a text file in the 8-bit code page: its lines joined in
// order with nothing between them, blanks kept. On failure shows its message (caption
// `appTitle`) and gives nothing.
std::optional<QString> LeAssinatura(const QString& fileName, ModalInteraction& ui, const QString& appTitle);

// A signature is a few hundred characters; a larger file is no signature file.
constexpr qint64 kMaxSignatureFileBytes = 64 * 1024;
