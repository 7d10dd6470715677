// The export layer's entry: records the call, honours a forced answer, otherwise asks the
// device. The answer stays valid in the calling thread until its next call of the same function.
#pragma once

#include "functions.h"

namespace satemu {

char* call(Fn fn, Args args);

}  // namespace satemu
