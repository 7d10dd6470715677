// The exported functions of the device library, generated from functions.def: each records
// its arguments and hands them to the device.
#include "calls.h"
#include "export.h"
#include "functions.h"

using satemu::Arg;
using satemu::Fn;

#define SATEMU_PARAM_int(n) int n
#define SATEMU_PARAM_text(n) char* n
#define SATEMU_ARG_int(n) Arg::ofInt(n)
#define SATEMU_ARG_text(n) Arg::ofText(n)
#define SATEMU_PARAM(kind, n) SATEMU_PARAM_##kind(n)
#define SATEMU_ARG(kind, n) SATEMU_ARG_##kind(n)
#define SATEMU_EACH_0(m, ...)
#define SATEMU_EACH_1(m, a) , m a
#define SATEMU_EACH_2(m, a, b) , m a, m b
#define SATEMU_EACH_3(m, a, b, c) , m a, m b, m c
#define SATEMU_EACH_4(m, a, b, c, d) , m a, m b, m c, m d

#define SATEMU_FUNCTION(name, family, fourDigitCode, delay, n, ...)                                 \
    extern "C" SATEMU_EXPORT char* SATEMU_CALL name(int numeroSessao SATEMU_EACH_##n(SATEMU_PARAM,  \
                                                                                       __VA_ARGS__)) { \
        return satemu::call(Fn::name, {Arg::ofInt(numeroSessao) SATEMU_EACH_##n(SATEMU_ARG, __VA_ARGS__)}); \
    }
#include "functions.def"
#undef SATEMU_FUNCTION
