// What signs the documents the device emits: the CF-e's XML signature and the QR-code
// signature. The device holds one signer.
#pragma once

#include <string>

namespace satemu {

class Signer {
public:
    virtual ~Signer() = default;
    // The <Signature> element of an enveloped signature over the element whose Id is `id`,
    // given as the exact text of that element (canonical form: the writer emits it so).
    virtual std::string signatureElement(const std::string& signedElement, const std::string& id) = 0;
    // assinaturaQRCODE: the device's signature of the QR-code data, Base64.
    virtual std::string qrSignature(const std::string& data) = 0;
};

}  // namespace satemu
