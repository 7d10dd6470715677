/*
 * Passes on the signature reader's result, first showing its error text when there is no
 * signature.
 */
#include "widgets/SignatureFile.h"

#include "platform/ModalInteraction.h"

std::optional<QString> loadSignature(const QString& fileName, ModalInteraction& ui, const QString& appTitle)
{
    const SignatureRead read = readSignatureFile(fileName);
    if (!read.signature)
        ui.message(appTitle, read.error);
    return read.signature;
}
