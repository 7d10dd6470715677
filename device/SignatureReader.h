#pragma once

#include <QString>

#include <optional>

// A signature is a few hundred characters; a larger file is no signature file.
constexpr qint64 kMaxSignatureFileBytes = 64 * 1024;

// An application signature read from a text file, or why it could not be.
struct SignatureRead {
    std::optional<QString> signature;
    QString error; // the message the user is shown
};

// Reads an application signature from a text file in the 8-bit code page: its lines joined in
// order with nothing between them, blanks kept.
SignatureRead readSignatureFile(const QString& fileName);
