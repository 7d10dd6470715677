// The device's signer: RSA-SHA256 with its own key, under the certificates it holds.
#pragma once

#include "signer.h"

#include <memory>
#include <string>
#include <vector>

namespace satemu {

// `certificates`: PEM, the device's own first, then its issuers (carried in KeyInfo).
std::unique_ptr<Signer> makeRsaSigner(const std::string& keyPem, const std::vector<std::string>& certificates);

// The canonical form (inclusive C14N 1.0) of the SignedInfo that references `id` with this
// SHA-256 digest (Base64), as it is signed.
std::string canonicalSignedInfo(const std::string& id, const std::string& digest);

}  // namespace satemu
