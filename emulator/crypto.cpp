/*
 * Wraps OpenSSL for keys, certificate requests, certificates and signatures, with PEM as the usual
 * form in which keys and certificates come in and go out. The usual path is a new key, a request
 * signed with it, and a certificate issued from that request by an authority or by the key itself.
 * OpenSSL objects live only during a call, mostly held by Own so that an early return frees them,
 * and nothing is kept between calls. A failure shows as an empty string, nullopt or false, so
 * callers must test the result before using it.
 */
#include "crypto.h"

#include "text.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace satemu {

namespace {

struct Free {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_REQ* p) const { X509_REQ_free(p); }
    void operator()(X509_NAME* p) const { X509_NAME_free(p); }
    void operator()(ASN1_INTEGER* p) const { ASN1_INTEGER_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
template <class T>
using Own = std::unique_ptr<T, Free>;

// The BIO reads the string in place without a copy, so text must outlive it.
Own<BIO> reader(const std::string& text) {
    return Own<BIO>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// The memory belongs to the BIO, so it is copied into a string before the BIO is freed.
std::string drain(BIO* b) {
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    return n > 0 && p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

Own<EVP_PKEY> readKey(const std::string& pem) {
    auto b = reader(pem);
    return Own<EVP_PKEY>(b ? PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr) : nullptr);
}

Own<X509> readCert(const std::string& pem) {
    auto b = reader(pem);
    return Own<X509>(b ? PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr) : nullptr);
}

std::string certPem(X509* c) {
    Own<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509(out.get(), c) != 1) return {};
    return drain(out.get());
}

void addEntry(X509_NAME* n, const char* field, const std::string& value) {
    if (!value.empty())
        X509_NAME_add_entry_by_txt(n, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.data()),
                                   static_cast<int>(value.size()), -1, 0);
}

// The context lets a value such as hash be computed from the certificate. X509_add_ext stores a
// copy, so ext is freed here whether or not adding it succeeds.
bool extend(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

}  // namespace

namespace {

std::string keyPem(EVP_PKEY* key) {
    Own<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return {};
    return drain(out.get());
}

}  // namespace

std::string newRsaKey(int bits) {
    Own<EVP_PKEY> key(EVP_RSA_gen(static_cast<unsigned>(bits)));
    return key ? keyPem(key.get()) : std::string();
}

std::string newEcKey() {
    Own<EVP_PKEY> key(EVP_EC_gen("P-256"));
    return key ? keyPem(key.get()) : std::string();
}

std::string certificateRequest(const std::string& keyPem, const Subject& subject) {
    auto key = readKey(keyPem);
    Own<X509_REQ> req(X509_REQ_new());
    if (!key || !req) return {};
    X509_REQ_set_version(req.get(), 0);
    // The name is a pointer into the request: filling it changes the request, and it must not be
    // freed on its own.
    X509_NAME* name = X509_REQ_get_subject_name(req.get());
    addEntry(name, "C", "BR");
    addEntry(name, "O", subject.organization);
    addEntry(name, "serialNumber", subject.serialNumber);
    addEntry(name, "CN", subject.commonName);
    if (X509_REQ_set_pubkey(req.get(), key.get()) != 1 || X509_REQ_sign(req.get(), key.get(), EVP_sha256()) <= 0)
        return {};
    Own<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509_REQ(out.get(), req.get()) != 1) return {};
    return drain(out.get());
}

// With an empty authorityCertPem the certificate names its own subject as issuer; authorityKeyPem
// must then be the key of the request, or the certificate will not verify against itself.
std::string issueCertificate(const std::string& requestPem, const std::string& authorityKeyPem,
                             const std::string& authorityCertPem, long long notBefore, int years, bool authority) {
    auto b = reader(requestPem);
    Own<X509_REQ> req(b ? PEM_read_bio_X509_REQ(b.get(), nullptr, nullptr, nullptr) : nullptr);
    auto caKey = readKey(authorityKeyPem);
    if (!req || !caKey) return {};
    Own<EVP_PKEY> pub(X509_REQ_get_pubkey(req.get()));
    // The request must be signed with the private key that belongs to the public key it carries,
    // which proves that the requester holds it.
    if (!pub || X509_REQ_verify(req.get(), pub.get()) != 1) return {};
    Own<X509> caCert;
    if (!authorityCertPem.empty()) {
        caCert = readCert(authorityCertPem);
        if (!caCert) return {};
    }
    Own<X509> cert(X509_new());
    if (!cert) return {};
    X509_set_version(cert.get(), 2);
    // A random 64-bit serial.
    Own<BIGNUM> bn(BN_new());
    // At most 63 bits keep the number positive within eight bytes of DER, without an extra byte
    // for the sign.
    if (!bn || BN_rand(bn.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1) return {};
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()));
    X509_set_subject_name(cert.get(), X509_REQ_get_subject_name(req.get()));
    X509_set_issuer_name(cert.get(), caCert ? X509_get_subject_name(caCert.get()) : X509_REQ_get_subject_name(req.get()));
    time_t from = static_cast<time_t>(notBefore - 24 * 3600);  // a day of slack for clocks
    X509_time_adj_ex(X509_getm_notBefore(cert.get()), 0, 0, &from);
    // Days with room for leap years: 5 years give 1825 + 1 + 1 = 1827, counted from the start
    // moved back by a day, so the end falls 1826 days after notBefore.
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), years * 365 + years / 4 + 1, 0, &from);
    X509_set_pubkey(cert.get(), pub.get());
    X509* issuer = caCert ? caCert.get() : cert.get();
    if (authority) {
        if (!extend(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE") ||
            !extend(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign"))
            return {};
    } else if (!extend(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE") ||
               !extend(cert.get(), issuer, NID_key_usage, "critical,digitalSignature,nonRepudiation")) {
        return {};
    }
    // The identifier is a hash of the public key, so X509_set_pubkey must come first. Signing
    // follows last, because the signature covers the fields and extensions set above.
    extend(cert.get(), issuer, NID_subject_key_identifier, "hash");
    if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) <= 0) return {};
    return certPem(cert.get());
}

// Takes PEM or the bare Base64 of the DER, and writes the parsed certificate again as PEM, so
// callers get one form.
std::optional<std::string> readCertificate(const std::string& text) {
    if (text.find("-----BEGIN CERTIFICATE-----") != std::string::npos) {
        auto c = readCert(text);
        if (c) return certPem(c.get());
        return std::nullopt;
    }
    // The Base64 of the DER, possibly over several lines.
    std::string b64;
    for (char ch : text)
        if (ch != '\n' && ch != '\r' && ch != ' ' && ch != '\t') b64 += ch;
    std::string der;
    if (b64.empty() || !base64Decode(b64, der)) return std::nullopt;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    Own<X509> c(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    // d2i_X509 moves p past what it read; if p is not at the end, bytes follow the certificate and
    // the text is refused.
    if (!c || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return std::nullopt;
    return certPem(c.get());
}

bool certificateMatchesKey(const std::string& certPem, const std::string& keyPem) {
    auto c = readCert(certPem);
    auto k = readKey(keyPem);
    return c && k && X509_check_private_key(c.get(), k.get()) == 1;
}

// Compares names, key identifiers and key usage; the signature itself is not checked here.
bool issuedBy(const std::string& certPemText, const std::string& issuerPem) {
    auto c = readCert(certPemText);
    auto i = readCert(issuerPem);
    return c && i && X509_check_issued(i.get(), c.get()) == X509_V_OK;
}

// Gives both dates as YYYYMMDD. The remainders keep the numbers to four and two digits, so the
// text fits b. If only the second date fails, from has already been set.
bool certificateDates(const std::string& certPemText, std::string& from, std::string& to) {
    auto c = readCert(certPemText);
    if (!c) return false;
    auto day = [](const ASN1_TIME* t, std::string& out) {
        struct tm tm {};
        if (ASN1_TIME_to_tm(t, &tm) != 1) return false;
        char b[16];
        std::snprintf(b, sizeof b, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, (tm.tm_mon + 1) % 100,
                      tm.tm_mday % 100);
        out = b;
        return true;
    };
    return day(X509_get0_notBefore(c.get()), from) && day(X509_get0_notAfter(c.get()), to);
}

std::string certificateBase64(const std::string& certPemText) {
    auto c = readCert(certPemText);
    if (!c) return {};
    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself, so it must be freed with OPENSSL_free
    // once encoded.
    const int n = i2d_X509(c.get(), &der);
    if (n <= 0) return {};
    std::string out = base64Encode(std::string_view(reinterpret_cast<char*>(der), static_cast<size_t>(n)));
    OPENSSL_free(der);
    return out;
}

std::string signSha256(const std::string& keyPem, const std::string& data) {
    auto key = readKey(keyPem);
    Own<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return {};
    // The first call only asks for the largest size. An EC signature can come out shorter, so the
    // string is cut to the length the second call reports.
    size_t n = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return {};
    std::string sig(n, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return {};
    sig.resize(n);
    return sig;
}

}  // namespace satemu
