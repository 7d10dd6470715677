// The device's own RSA key and certificate, the request it makes for them, and the test
// authority of the simulated tax authority that issues the certificate at activation.
#pragma once

#include "context.h"

#include <optional>
#include <string>

namespace satemu {

// Activation: a new key, its certificate request, and the certificate the simulated tax
// authority issues for it. Returns the request (PEM), nothing when the device could not
// make them.
std::optional<std::string> makeDeviceCertificate(Ctx& c, const std::string& cnpj);

// ICP-Brasil: a new key waiting for its certificate, and its request (PEM).
std::optional<std::string> makePendingRequest(Ctx& c, const std::string& cnpj);

// A certificate received for the pending key (or for the device's key): installed, with its
// dates in the state. Empty on success, otherwise why it was refused.
std::string installCertificate(Ctx& c, const std::string& certificateText);

// The signer of the device's documents (a key and certificate are made if the state has
// none yet, as for a device activated by an edited state file); null when there is none.
class Signer;
Signer* deviceSigner(Ctx& c);

}  // namespace satemu
