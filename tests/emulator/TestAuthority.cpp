/*
 * Plays a small certificate authority with libcrypto and checks the keys and signatures that come
 * back. The constructor makes a P-256 key and a self-signed root once per process and keeps both
 * as PEM text; issue() parses them again for each request it signs. The helpers at the top turn
 * text into OpenSSL objects and back, and the free functions at the end use them for their checks.
 * Objects returned by the helpers belong to the caller, who must free them, and parsing helpers
 * return null for text they cannot read.
 */
#include "TestAuthority.h"

#include "DeviceLoader.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

std::string pemOf(X509* c) {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    // BIO_get_mem_data hands out a pointer into the BIO's own buffer, so the text must be copied
    // before the BIO is freed.
    std::string s(p, static_cast<size_t>(n));
    BIO_free(b);
    return s;
}

EVP_PKEY* keyOf(const std::string& pem) {
    // The memory BIO reads straight from the string without copying it, so the string must outlive
    // the BIO.
    BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return k;
}

X509* certOf(const std::string& text) {
    // A PEM header decides the format; text without one is taken as the Base64 of DER.
    if (text.find("-----BEGIN") == std::string::npos) {
        const std::string der = base64Decode(text);
        // d2i_X509 moves the pointer it is given past what it has read, hence a variable of its
        // own.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        return d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    }
    BIO* b = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    X509* c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return c;
}

X509_REQ* requestOf(const std::string& pem) {
    BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509_REQ* r = PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return r;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy at the end of the list (-1), so the extension made here is still
    // ours to free.
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
}

// A certificate for `pub` with `subject`, signed by `signer` as `issuer` (itself when null).
X509* certificate(EVP_PKEY* pub, X509_NAME* subject, EVP_PKEY* signer, X509* issuer, long serial, bool ca) {
    X509* c = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_set_subject_name(c, subject);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : subject);
    X509_gmtime_adj(X509_getm_notBefore(c), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 365L * 24 * 3600);
    X509_set_pubkey(c, pub);
    // For a self-signed certificate the extension context names the certificate as its own issuer.
    X509* is = issuer ? issuer : c;
    addExtension(c, is, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(c, is, NID_key_usage, ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // later change to one of them would make it invalid.
    X509_sign(c, signer, EVP_sha256());
    return c;
}

}  // namespace

TestAuthority::TestAuthority() {
    EVP_PKEY* k = EVP_EC_gen("P-256");
    if (!k) throw std::runtime_error("no key for the test authority");
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    // Kept as unencrypted PEM rather than as a key object, so the class has nothing to free and
    // needs no destructor.
    key_.assign(p, static_cast<size_t>(n));
    BIO_free(b);
    X509_NAME* name = X509_NAME_new();
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("AC DE TESTE DOS TESTES"), -1, -1, 0);
    X509* c = certificate(k, name, k, nullptr, 1, true);
    cert_ = pemOf(c);
    X509_free(c);
    X509_NAME_free(name);
    EVP_PKEY_free(k);
}

// Built on the first call and shared from then on, so certificates issued at different times in
// one process chain to the same root.
const TestAuthority& TestAuthority::instance() {
    static const TestAuthority a;
    return a;
}

std::string TestAuthority::issue(const std::string& requestPem) const {
    X509_REQ* r = requestOf(requestPem);
    if (!r) return {};
    EVP_PKEY* pub = X509_REQ_get_pubkey(r);
    std::string out;
    // The request must be signed with the private key that matches the public key it carries;
    // otherwise the answer stays empty.
    if (pub && X509_REQ_verify(r, pub) == 1) {
        EVP_PKEY* k = keyOf(key_);
        X509* ca = certOf(cert_);
        // Shared by all calls: the first certificate issued gets serial 101, the next 102, clear
        // of the root's serial 1.
        static long serial = 100;
        X509* c = certificate(pub, X509_REQ_get_subject_name(r), k, ca, ++serial, false);
        out = pemOf(c);
        X509_free(c);
        X509_free(ca);
        EVP_PKEY_free(k);
    }
    // Freeing a null key is allowed, so this also serves a request whose key could not be read.
    EVP_PKEY_free(pub);
    X509_REQ_free(r);
    return out;
}

bool requestVerifies(const std::string& requestPem, std::string* subject) {
    X509_REQ* r = requestOf(requestPem);
    if (!r) return false;
    EVP_PKEY* pub = X509_REQ_get_pubkey(r);
    const bool ok = pub && X509_REQ_verify(r, pub) == 1;
    // The subject is filled in even when the signature does not verify, but stays untouched when
    // the request cannot be parsed.
    if (subject) {
        char* line = X509_NAME_oneline(X509_REQ_get_subject_name(r), nullptr, 0);
        *subject = line ? line : "";
        OPENSSL_free(line);
    }
    EVP_PKEY_free(pub);
    X509_REQ_free(r);
    return ok;
}

bool samePublicKey(const std::string& requestPem, const std::string& certificate) {
    X509_REQ* r = requestOf(requestPem);
    X509* c = certOf(certificate);
    bool same = false;
    if (r && c) {
        EVP_PKEY* a = X509_REQ_get_pubkey(r);
        EVP_PKEY* b = X509_get_pubkey(c);
        same = a && b && EVP_PKEY_eq(a, b) == 1;
        EVP_PKEY_free(a);
        EVP_PKEY_free(b);
    }
    X509_REQ_free(r);
    X509_free(c);
    return same;
}

// Only SHA-256 is fixed here; the signature algorithm follows from the type of the certificate's
// key.
bool signatureVerifies(const std::string& certificate, const std::string& data, const std::string& signatureBase64) {
    X509* c = certOf(certificate);
    if (!c) return false;
    EVP_PKEY* pub = X509_get_pubkey(c);
    const std::string sig = base64Decode(signatureBase64);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Exactly 1 means a good signature. Zero (mismatch) and negative values (errors) both count as
    // false, and the data is looked at only after the setup has succeeded.
    const bool ok = pub && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pub);
    X509_free(c);
    return ok;
}

std::string pemOfCertificate(const std::string& derBase64) {
    X509* c = certOf(derBase64);
    if (!c) return {};
    std::string pem = pemOf(c);
    X509_free(c);
    return pem;
}
