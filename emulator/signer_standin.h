// A signer that makes signature-shaped values without a key.
#pragma once

#include "signer.h"

#include <memory>
#include <string>

namespace satemu {

std::unique_ptr<Signer> makeStandInSigner(const std::string& serial);

}  // namespace satemu
