#include "SignatureFile.h"

#include "ModalInteraction.h"

std::optional<QString> LeAssinatura(const QString& fileName, ModalInteraction& ui, const QString& appTitle)
{
    const SignatureRead read = readSignatureFile(fileName);
    if (!read.signature)
        ui.message(appTitle, read.error);
    return read.signature;
}
