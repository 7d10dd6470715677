// What one call of a device function works with, and the checks and answers every family of
// functions shares.
#pragma once

#include "functions.h"
#include "state.h"

#include <optional>
#include <string>

namespace satemu {

class StateStore;

struct Ctx {
    Fn fn;
    long long session;
    const Args& args;
    State& st;
    StateStore& store;
    DateTime now;

    const std::optional<std::string>& text(size_t i) const;
    long long integer(size_t i) const;
    // "<session>|<family><tail>|[<four-digit code>|]<message>[ - <detail>]||"
    std::string answer(const std::string& tail, const std::string& detail = {}) const;
    // A refusal for the content of a document, with its four-digit rejection code.
    std::string rejected(const std::string& tail, const std::string& rejection, const std::string& detail = {}) const;
    void log(const std::string& text, const char* origin = "SAT", const char* level = "info");
    // The simulated wait of this function, as the settings give it.
    void delay() const;
};

// The answer head of any function, also outside a call (busy device, unknown error). In the
// answers that carry the four-digit code, `rejection` fills it ("0000" when empty).
std::string head(Fn fn, long long session, const std::string& tail, const std::string& detail = {},
                 const std::string& rejection = {});
// Which layout the four-digit code follows, as the state file sets it (kept for answers
// given without the state, such as "busy").
void useAnswerShape(AnswerShape shape);

std::string standardMessage(const std::string& code);

// --- Activation code and blocks, shared by every function that takes the code.

enum class BeforeActivation { InvalidCode, NotActivated, Allowed };

std::string hashCode(const std::string& code);
bool validNewCode(const std::optional<std::string>& c);
void clearWrongCodes(State& st);
// Each returns the refusal, or an empty text when the call may go on.
std::string wrongCodeBlock(Ctx& c);
std::string checkActivationCode(Ctx& c, const std::optional<std::string>& code);
std::string checkCode(Ctx& c, BeforeActivation before);
const char* blockName(int block);
std::string blockedEmission(Ctx& c);

std::string plusYears(const DateTime& t, int years);

// --- One handler per function, in the file of its family.
namespace op {
#define SATEMU_FUNCTION(name, ...) std::string name(Ctx& c);
#include "functions.def"
#undef SATEMU_FUNCTION
}  // namespace op

}  // namespace satemu
