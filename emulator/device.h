// The simulated device behind the exported functions: one per loaded library.
#pragma once

#include "functions.h"

#include <string>

namespace satemu {

// Where the device keeps its state: the library file's absolute path with ".estado" added,
// fixed by the export layer when the library is loaded. Empty: memory only.
void setStatePath(const std::string& path);
const std::string& statePath();

// The device's own answer to one call.
std::string answer(Fn fn, const Args& args);

// "<session>|<ff>099|Erro desconhecido||" in the function's own layout.
std::string unknownError(Fn fn, int session);

// Factory-new device: the state file is rewritten with the defaults.
void resetDevice();

// Freeze the device clock (seconds since the epoch, read as local time); 0 = real clock.
void setClock(long long secondsSinceEpoch);

}  // namespace satemu
