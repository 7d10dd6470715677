// The simulated device behind the exported functions.
#pragma once

#include "functions.h"

#include <string>

namespace satemu {

// "<session>|<ff>099|Erro desconhecido||" in the function's own layout.
std::string unknownError(Fn fn, int session);

// Factory-new device: the state file is rewritten with the defaults.
void resetDevice();

// Freeze the device clock (seconds since the epoch, read as local time); 0 = real clock.
void setClock(long long secondsSinceEpoch);

}  // namespace satemu
