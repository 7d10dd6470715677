/*
 * Builds XML signatures and QR-code signatures with an RSA key over SHA-256. For a document, the
 * signed element is hashed, the digest goes into a SignedInfo, and the canonical text of that
 * SignedInfo is what the key signs. The element returned holds the same SignedInfo in its embedded
 * form, then the signature value and the certificates.
 */
#include "signer_rsa.h"

#include "cfe_writer.h"
#include "crypto.h"
#include "text.h"

namespace satemu {

namespace {

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

// SignedInfo without its namespace declaration, which it inherits from Signature in the
// document and carries itself in canonical form.
std::string signedInfo(const std::string& id, const std::string& digest, bool canonical) {
    // Tags are written as start and end pairs because canonical XML has no short empty form. Apart
    // from the xmlns, the two forms must stay identical byte for byte, or a verifier that
    // canonicalizes the embedded one would get a text the key did not sign.
    return std::string("<SignedInfo") + (canonical ? std::string(" xmlns=\"") + kDsig + "\"" : std::string()) +
           "><CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">"
           "</CanonicalizationMethod>"
           "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"></SignatureMethod>"
           "<Reference URI=\"#" + canonicalAttribute(id) + "\"><Transforms>"
           "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
           "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"></DigestMethod>"
           "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>";
}

class RsaSigner : public Signer {
public:
    // Certificates are converted once, here, and keep the order given, which is also their order
    // in KeyInfo.
    RsaSigner(std::string key, const std::vector<std::string>& certificates) : key_(std::move(key)) {
        for (const auto& c : certificates) certificates_.push_back(certificateBase64(c));
    }

    // The writer emits the signed element in canonical form, so its digest is the digest of
    // its text.
    std::string signatureElement(const std::string& signedElement, const std::string& id) override {
        const std::string digest = base64Encode(sha256(signedElement));
        // The canonical form is signed, while the next statement embeds the form without xmlns.
        // Both must receive the same id and digest.
        const std::string value = base64Encode(signSha256(key_, signedInfo(id, digest, true)));
        std::string x = std::string("<Signature xmlns=\"") + kDsig + "\">" + signedInfo(id, digest, false) +
                        "<SignatureValue>" + value + "</SignatureValue><KeyInfo><X509Data>";
        for (const auto& c : certificates_) x += "<X509Certificate>" + c + "</X509Certificate>";
        return x + "</X509Data></KeyInfo></Signature>";
    }

    // Signs the bytes of `data` as they are, with no XML around them.
    std::string qrSignature(const std::string& data) override { return base64Encode(signSha256(key_, data)); }

private:
    std::string key_;
    std::vector<std::string> certificates_;
};

}  // namespace

std::string canonicalSignedInfo(const std::string& id, const std::string& digest) { return signedInfo(id, digest, true); }

std::unique_ptr<Signer> makeRsaSigner(const std::string& keyPem, const std::vector<std::string>& certificates) {
    return std::make_unique<RsaSigner>(keyPem, certificates);
}

}  // namespace satemu
