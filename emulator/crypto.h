// The device's keys and certificates, with OpenSSL's libcrypto: RSA keys, certificate
// requests (PKCS#10), certificates (X.509) and RSA-SHA256 signatures. Keys and certificates
// travel as PEM text.
#pragma once

#include <optional>
#include <string>

namespace satemu {

// A new RSA key of `bits` bits, PKCS#8 PEM. Empty on failure.
std::string newRsaKey(int bits = 2048);
// A new EC key on P-256, PKCS#8 PEM (cheap to make: the simulated authority's).
std::string newEcKey();

struct Subject {
    std::string commonName, organization, serialNumber;  // country is BR
};

// A certificate request for `key`, signed with it, PEM.
std::string certificateRequest(const std::string& keyPem, const Subject& subject);

// A certificate for the key of `requestPem`, issued by the authority (its key and
// certificate), valid for `years` from `notBefore` (seconds since the epoch, UTC). With an
// empty authority certificate the certificate is self-signed (the authority's own).
std::string issueCertificate(const std::string& requestPem, const std::string& authorityKeyPem,
                             const std::string& authorityCertPem, long long notBefore, int years,
                             bool authority);

// A certificate sent by someone else: PEM, or the Base64 of its DER. Nothing when it is not
// an X.509 certificate.
std::optional<std::string> readCertificate(const std::string& text);

// Whether the certificate carries the public key of `keyPem`.
bool certificateMatchesKey(const std::string& certPem, const std::string& keyPem);

// Whether `issuerPem` issued `certPem`.
bool issuedBy(const std::string& certPem, const std::string& issuerPem);

// The first and last day of the certificate's validity, AAAAMMDD (UTC).
bool certificateDates(const std::string& certPem, std::string& from, std::string& to);

// The certificate's DER, Base64, as X509Certificate carries it.
std::string certificateBase64(const std::string& certPem);

// RSA PKCS#1 v1.5 signature with SHA-256 of `data`: raw bytes, empty on failure.
std::string signSha256(const std::string& keyPem, const std::string& data);

}  // namespace satemu
