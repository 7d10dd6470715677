// The activation code and the blocks: the checks every function that takes the code shares.
#include "context.h"
#include "text.h"

#include <algorithm>
#include <random>

namespace satemu {

namespace {

std::string hexRandom(size_t bytes) {
    static std::mt19937 gen{std::random_device{}()};
    std::string raw;
    for (size_t i = 0; i < bytes; ++i) raw += static_cast<char>(gen() & 0xFF);
    return toHex(raw);
}

}  // namespace

std::string hashCode(const std::string& code) {
    const std::string salt = hexRandom(16);
    return salt + ":" + toHex(sha256(salt + code));
}

namespace {

bool codeMatches(const State& st, const std::optional<std::string>& code) {
    if (!code || st.codeHash.empty()) return false;
    size_t colon = st.codeHash.find(':');
    if (colon == std::string::npos) return false;
    return toHex(sha256(st.codeHash.substr(0, colon) + *code)) == st.codeHash.substr(colon + 1);
}

}  // namespace

bool validNewCode(const std::optional<std::string>& c) { return c && c->size() >= 8 && c->size() <= 32; }

namespace {

constexpr int kWrongCodesToBlock = 3;

// A wrong activation code in the function's own code (AtivarSAT has none of its own for it).
std::string wrongCodeAnswer(const Ctx& c, const std::string& detail = {}) {
    if (c.fn == Fn::AtivarSAT)
        return c.answer("099", "código de ativação inválido" + (detail.empty() ? std::string() : "; " + detail));
    return c.answer("001", detail);
}

}  // namespace

void clearWrongCodes(State& st) {
    st.wrongCodes = 0;
    st.wrongCodeBlockUntil = 0;
}

// The refusal while the temporary block after wrong activation codes lasts, empty otherwise.
// The block ends by the device clock; one that reaches further than the configured time from
// now (clock set back, setting lowered) is cut down to it.
std::string wrongCodeBlock(Ctx& c) {
    State& st = c.st;
    if (st.wrongCodeBlockUntil == 0) return {};
    long long left = st.wrongCodeBlockUntil - c.now.seconds;
    if (left > st.wrongCodeBlockSeconds) {
        left = st.wrongCodeBlockSeconds;
        st.wrongCodeBlockUntil = c.now.seconds + left;
    }
    if (left <= 0) {
        clearWrongCodes(st);
        c.log("Fim do bloqueio por código de ativação incorreto");
        return {};
    }
    c.log("Comando recusado: bloqueio por código de ativação incorreto", "SAT", "erro");
    const std::string again = "tente novamente em " + std::to_string(left) + " s";
    if (c.fn == Fn::EnviarDadosVenda) return c.answer("009", again);
    if (c.fn == Fn::CancelarUltimaVenda) return c.answer("006", again);
    return wrongCodeAnswer(c, "SAT bloqueado por código de ativação incorreto, " + again);
}

// The one check of the activation code, for every function that takes it: three wrong codes
// in a row block them all for a while, a right code clears the count. Empty when it passes.
std::string checkActivationCode(Ctx& c, const std::optional<std::string>& code) {
    if (auto refused = wrongCodeBlock(c); !refused.empty()) return refused;
    State& st = c.st;
    if (codeMatches(st, code)) {
        st.wrongCodes = 0;
        return {};
    }
    c.log("Código de ativação inválido", "SAT", "erro");
    st.wrongCodes = std::min(st.wrongCodes + 1, kWrongCodesToBlock);
    if (st.wrongCodes < kWrongCodesToBlock || st.wrongCodeBlockSeconds <= 0) return wrongCodeAnswer(c);
    st.wrongCodeBlockUntil = c.now.seconds + st.wrongCodeBlockSeconds;
    const std::string time = std::to_string(st.wrongCodeBlockSeconds) + " s";
    c.log("SAT bloqueado por " + time + " após três códigos de ativação incorretos", "SAT", "erro");
    return wrongCodeAnswer(c, "terceiro código incorreto seguido, SAT bloqueado por " + time);
}

// The activation state and code check shared by the functions that take the code.
std::string checkCode(Ctx& c, BeforeActivation before) {
    if (c.st.activation != Activation::Activated) {
        if (before == BeforeActivation::Allowed) return {};
        c.log("Comando recusado: SAT ainda não ativado");
        return c.answer(before == BeforeActivation::NotActivated ? "002" : "001");
    }
    return checkActivationCode(c, c.text(1));
}

const char* blockName(int b) {
    switch (b) {
    case BySefaz: return "bloqueio SEFAZ";
    case ByTaxpayer: return "bloqueio pelo contribuinte";
    case Autonomous: return "bloqueio autônomo";
    case ForDeactivation: return "bloqueio para desativação";
    default: return "desbloqueado";
    }
}

// Emission refused on a blocked device, in the code family of sales and cancellations.
std::string blockedEmission(Ctx& c) {
    static const char* const sale[] = {"", "007", "006", "008", "007"};
    static const char* const cancel[] = {"", "004", "003", "005", "004"};
    c.log(std::string("Emissão recusada: ") + blockName(c.st.block), "SAT", "erro");
    if (c.fn == Fn::EnviarDadosVenda) return c.answer(sale[c.st.block]);
    if (c.fn == Fn::CancelarUltimaVenda) return c.answer(cancel[c.st.block]);
    return c.answer("099", std::string("SAT em ") + blockName(c.st.block));
}

std::string plusYears(const DateTime& t, int years) {
    DateTime u = t;
    u.year += years;
    if (u.month == 2 && u.day == 29) u.day = 28;
    return date8(u);
}

}  // namespace satemu
