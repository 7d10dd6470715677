// A certificate authority of the tests' own, playing ICP-Brasil: it signs the device's
// certificate requests. Also small checks of keys and signatures, with libcrypto.
#pragma once

#include <string>

class TestAuthority {
public:
    static const TestAuthority& instance();  // one per test process

    // A certificate for the request (PEM), valid from yesterday for a year; empty when the
    // request is not a valid PKCS#10 request.
    std::string issue(const std::string& requestPem) const;
    const std::string& certificatePem() const { return cert_; }

private:
    TestAuthority();
    std::string key_, cert_;
};

// Whether the PKCS#10 request's own signature verifies, and its subject as one line.
bool requestVerifies(const std::string& requestPem, std::string* subject = nullptr);
// Whether the request and the certificate (PEM, or Base64 DER) carry the same public key.
bool samePublicKey(const std::string& requestPem, const std::string& certificate);
// Whether `signatureBase64` is an RSA-SHA256 signature of `data` by the certificate's key.
bool signatureVerifies(const std::string& certificate, const std::string& data, const std::string& signatureBase64);
// PEM of a certificate given as the Base64 of its DER.
std::string pemOfCertificate(const std::string& derBase64);
