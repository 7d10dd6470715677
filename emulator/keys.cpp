/*
 * Makes, stores and finds the key and certificate the device signs with. What must last is kept in
 * the context's store under fixed names. Activation makes a key and has the simulated authority
 * certify it at once; the ICP-Brasil path only parks a new key as pending until a certificate that
 * fits it is installed. The signer is built from whatever pair is stored, running the activation
 * path first when either half is absent.
 */
#include "keys.h"

#include "crypto.h"
#include "signer_rsa.h"
#include "store.h"

#include <memory>
#include <vector>

namespace satemu {

namespace {

constexpr const char* kKey = "dispositivo.chave";
constexpr const char* kCert = "dispositivo.certificado";
constexpr const char* kPending = "pendente.chave";
constexpr const char* kAuthorityKey = "autoridade.chave";
constexpr const char* kAuthorityCert = "autoridade.certificado";

Subject deviceSubject(const State& st, const std::string& cnpj) {
    return Subject{"CONTRIBUINTE DE TESTE DO SAT SIMULADO:" + cnpj, "SAT SIMULADO", st.serial};
}

// The simulated tax authority's own key and certificate, made once per device.
bool authority(Ctx& c, std::string& key, std::string& cert) {
    auto k = c.store.material(kAuthorityKey);
    auto ce = c.store.material(kAuthorityCert);
    // The pair is reused only when both halves are there; with one missing both are made anew,
    // since a certificate is of no use without the key it was issued for.
    if (k && ce) {
        key = *k;
        cert = *ce;
        return true;
    }
    key = newEcKey();
    const std::string req =
        certificateRequest(key, Subject{"AC-SAT SIMULADA DE TESTE", "SAT SIMULADO", c.st.serial});
    // The authority signs its own request with its own key, and the empty issuer certificate goes
    // with that: there is nobody above it.
    cert = issueCertificate(req, key, "", c.now.seconds, 20, true);
    return !cert.empty() && c.store.keepMaterial(kAuthorityKey, key) && c.store.keepMaterial(kAuthorityCert, cert);
}

void setDates(Ctx& c, const std::string& cert) {
    std::string from, to;
    if (certificateDates(cert, from, to)) {
        c.st.certIssued = from;
        c.st.certExpires = to;
    }
}

}  // namespace

std::optional<std::string> makeDeviceCertificate(Ctx& c, const std::string& cnpj) {
    std::string caKey, caCert;
    if (!authority(c, caKey, caCert)) return std::nullopt;
    const std::string key = newRsaKey(c.st.rsaKeyBits);
    const std::string req = certificateRequest(key, deviceSubject(c.st, cnpj));
    const std::string cert = issueCertificate(req, caKey, caCert, c.now.seconds, 5, false);
    // The results are checked together before the first write, so a failure up to here leaves the
    // device's stored key and certificate as they were.
    if (key.empty() || req.empty() || cert.empty()) return std::nullopt;
    if (!c.store.keepMaterial(kKey, key) || !c.store.keepMaterial(kCert, cert)) return std::nullopt;
    c.store.keepMaterial(kPending, "");
    return req;
}

std::optional<std::string> makePendingRequest(Ctx& c, const std::string& cnpj) {
    const std::string key = newRsaKey(c.st.rsaKeyBits);
    const std::string req = certificateRequest(key, deviceSubject(c.st, cnpj));
    // The new key is kept apart from the device's key, which goes on signing with its present
    // certificate until the new one arrives.
    if (key.empty() || req.empty() || !c.store.keepMaterial(kPending, key)) return std::nullopt;
    return req;
}

std::string installCertificate(Ctx& c, const std::string& text) {
    auto cert = readCertificate(text);
    if (!cert) return "não é um certificado X.509";
    // The key that fits decides what is replaced: a match with the pending key promotes that key
    // together with the certificate, a match with the current key replaces the certificate alone.
    if (auto pending = c.store.material(kPending); pending && certificateMatchesKey(*cert, *pending)) {
        if (!c.store.keepMaterial(kKey, *pending) || !c.store.keepMaterial(kCert, *cert))
            return "certificado não pôde ser guardado";
        // Emptied only after both writes succeeded, so that a failed one leaves the pending key
        // for another attempt.
        c.store.keepMaterial(kPending, "");
    } else if (auto key = c.store.material(kKey); key && certificateMatchesKey(*cert, *key)) {
        if (!c.store.keepMaterial(kCert, *cert)) return "certificado não pôde ser guardado";
    } else {
        return "o certificado não é da chave deste SAT";
    }
    setDates(c, *cert);
    return {};
}

Signer* deviceSigner(Ctx& c) {
    auto key = c.store.material(kKey);
    auto cert = c.store.material(kCert);
    if (!key || !cert) {
        // The result is not looked at: reading the store again tells whether a usable pair now
        // exists.
        makeDeviceCertificate(c, c.st.cnpj);
        key = c.store.material(kKey);
        cert = c.store.material(kCert);
        if (!key || !cert) return nullptr;
    }
    std::vector<std::string> chain{*cert};
    // A certificate of the simulated authority goes with the authority's, so that a reader
    // finds what to trust; an ICP-Brasil certificate goes alone.
    if (auto ca = c.store.material(kAuthorityCert); ca && issuedBy(chain[0], *ca)) chain.push_back(*ca);
    static std::string id;
    static std::unique_ptr<Signer> signer;
    const std::string now = *key + chain[0];
    // Rebuilt only when the key or certificate text changed, or when there is no signer yet. The
    // static owns the signer, so callers must not delete it, and a pointer from an earlier call
    // dies when it is replaced.
    if (!signer || id != now) {
        signer = makeRsaSigner(*key, chain);
        id = now;
    }
    return signer.get();
}

}  // namespace satemu
