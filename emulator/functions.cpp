// The table of facts of every function, generated from functions.def.
#include "functions.h"

#include <array>

namespace satemu {

namespace {

const std::array<FnInfo, kFunctionCount> kInfo = {{
#define SATEMU_FUNCTION(name, family, fourDigitCode, delay, n, ...) \
    {Fn::name, #name, family, fourDigitCode, Delay::delay, n},
#include "functions.def"
#undef SATEMU_FUNCTION
}};

}  // namespace

// The enumerators and the rows come from the same list in the same order, so an enumerator's value
// is its row's index; any other value would read outside the table.
const FnInfo& info(Fn fn) { return kInfo[static_cast<int>(fn)]; }

std::optional<Fn> byName(std::string_view name) {
    for (const auto& i : kInfo)
        if (name == i.name) return i.fn;
    return std::nullopt;
}

Arg Arg::ofInt(int v) {
    Arg a;
    a.isInt = true;
    a.i = v;
    return a;
}

Arg Arg::ofText(const char* p) {
    Arg a;
    // A null pointer leaves the text unset, which stays distinct from an empty string.
    if (p) a.text = std::string(p);
    return a;
}

}  // namespace satemu
