/*
 * Produces a Signature element and a QR value in the usual layout, with bytes derived by SHA-256
 * from the content and the serial, not by a key. The same input and serial give the same output in
 * every run. The DigestValue is a real digest of the signed element.
 */
#include "signer_standin.h"

#include "text.h"

namespace satemu {

namespace {

// Chains hashes until there are n bytes, then trims the surplus. The first block hashes the seed
// followed by "0", the second hashes that block followed by "1", and so on.
std::string bytesFrom(std::string_view seed, size_t n) {
    std::string out, block(seed);
    int i = 0;
    while (out.size() < n) {
        block = sha256(block + std::to_string(i++));
        out += block;
    }
    return out.substr(0, n);
}

class StandInSigner : public Signer {
public:
    explicit StandInSigner(std::string serial) : serial_(std::move(serial)) {}

    std::string signatureElement(const std::string& signedElement, const std::string& id) override {
        // The digest feeds the signature value, so that changes with the element, while the
        // certificate depends on the serial alone. 256 bytes become 344 Base64 characters, and 600
        // become 800.
        const std::string digest = base64Encode(sha256(signedElement));
        return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
               "<Reference URI=\"#" + id + "\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
               "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
               "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>" + base64Encode(bytesFrom(digest + serial_, 256)) + "</SignatureValue>"
               "<KeyInfo><X509Data><X509Certificate>" + base64Encode(bytesFrom("certificado " + serial_, 600)) +
               "</X509Certificate></X509Data></KeyInfo></Signature>";
    }

    std::string qrSignature(const std::string& data) override {
        return base64Encode(bytesFrom(data + "|" + serial_, 256));
    }

private:
    std::string serial_;
};

}  // namespace

std::unique_ptr<Signer> makeStandInSigner(const std::string& serial) {
    return std::make_unique<StandInSigner>(serial);
}

}  // namespace satemu
