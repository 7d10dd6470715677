#pragma once

#include "device/SignatureReader.h"

#include <QString>

#include <optional>

class ModalInteraction;

// Reads an application signature from a text file (readSignatureFile). On failure shows its
// message (caption `appTitle`) and gives nothing.
std::optional<QString> loadSignature(const QString& fileName, ModalInteraction& ui, const QString& appTitle);
