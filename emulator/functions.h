// The functions of the device library and the fixed facts about each of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satemu {

enum class Fn {
    AtivarSAT,
    ComunicarCertificadoICPBRASIL,
    EnviarDadosVenda,
    CancelarUltimaVenda,
    ConsultarSAT,
    TesteFimAFim,
    ConsultarStatusOperacional,
    ConsultarNumeroSessao,
    ConfigurarInterfaceDeRede,
    AssociarAssinatura,
    AtualizarSoftwareSAT,
    ExtrairLogs,
    BloquearSAT,
    DesbloquearSAT,
    TrocarCodigoDeAtivacao,
    ConsultarUltimaSessaoFiscal,
};
constexpr int kFunctionCount = 16;

struct FnInfo {
    Fn fn;
    const char* name;
    const char* family;  // first two digits of every return code of the function
    bool extraCode;      // answers carry the four-digit code after the return code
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

// Entry of every exported function: records the call, honours a forced answer, otherwise
// asks the device. The pointer stays valid until the next call of the same function.
char* call(Fn fn, Args args);

// The device's own answer (everything but the recording); defined by the device.
std::string answer(Fn fn, const Args& args);

}  // namespace satemu
