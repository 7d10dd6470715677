#pragma once

// The device maker's library: 32-bit Windows libraries use stdcall; everywhere else the
// platform's default C convention applies.
#if defined(_WIN32) && !defined(_WIN64)
#define SAT_CALL __stdcall
#else
#define SAT_CALL
#endif

// One pointer type per function: TConsultarSAT, TAtivarSAT, ...
extern "C" {
#define SAT_FUNCTION(name, parameters) using T##name = char*(SAT_CALL*) parameters;
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
}

// The functions by name, for call sites and messages.
enum class SatFunction {
#define SAT_FUNCTION(name, parameters) name,
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
};

// The exported name of a function ("ConsultarSAT").
const char* satFunctionName(SatFunction function);
