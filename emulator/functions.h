// The functions of the device library and the fixed facts about each of them, generated from
// functions.def.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satemu {

enum class Fn {
#define SATEMU_FUNCTION(name, ...) name,
#include "functions.def"
#undef SATEMU_FUNCTION
};

constexpr int kFunctionCount = 0
#define SATEMU_FUNCTION(...) +1
#include "functions.def"
#undef SATEMU_FUNCTION
    ;

// Which of the simulated waits of the settings a function takes.
enum class Delay { None, Activation, Update, Other };

struct FnInfo {
    Fn fn;
    const char* name;
    const char* family;  // first two digits of every return code of the function
    bool extraCode;      // answers carry the four-digit code after the return code
    Delay delay;
    int argumentCount;   // after the session number
};

const FnInfo& info(Fn fn);
std::optional<Fn> byName(std::string_view name);

// One argument as received: an int or a text (a null text is kept as "no value").
struct Arg {
    bool isInt = false;
    long long i = 0;
    std::optional<std::string> text;

    static Arg ofInt(int v);
    static Arg ofText(const char* p);
};
using Args = std::vector<Arg>;

}  // namespace satemu
