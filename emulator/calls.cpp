// Recording of calls, forced answers and the answer buffers: everything that lies between
// the exported entries and the device itself.
#include "functions.h"
#include "device.h"
#include "SatEmulatorControl.h"
#include "export.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>

namespace satemu {

namespace {

const std::array<FnInfo, kFunctionCount> kInfo = {{
    {Fn::AtivarSAT, "AtivarSAT", "04", false},
    {Fn::ComunicarCertificadoICPBRASIL, "ComunicarCertificadoICPBRASIL", "05", false},
    {Fn::EnviarDadosVenda, "EnviarDadosVenda", "06", true},
    {Fn::CancelarUltimaVenda, "CancelarUltimaVenda", "07", true},
    {Fn::ConsultarSAT, "ConsultarSAT", "08", false},
    {Fn::TesteFimAFim, "TesteFimAFim", "09", false},
    {Fn::ConsultarStatusOperacional, "ConsultarStatusOperacional", "10", false},
    {Fn::ConsultarNumeroSessao, "ConsultarNumeroSessao", "11", false},
    {Fn::ConfigurarInterfaceDeRede, "ConfigurarInterfaceDeRede", "12", false},
    {Fn::AssociarAssinatura, "AssociarAssinatura", "13", true},
    {Fn::AtualizarSoftwareSAT, "AtualizarSoftwareSAT", "14", false},
    {Fn::ExtrairLogs, "ExtrairLogs", "15", false},
    {Fn::BloquearSAT, "BloquearSAT", "16", false},
    {Fn::DesbloquearSAT, "DesbloquearSAT", "17", false},
    {Fn::TrocarCodigoDeAtivacao, "TrocarCodigoDeAtivacao", "18", false},
    {Fn::ConsultarUltimaSessaoFiscal, "ConsultarUltimaSessaoFiscal", "19", false},
}};

struct Record {
    int count = 0;
    bool called = false;
    std::vector<std::optional<std::string>> lastArgs;
    std::deque<std::optional<std::string>> forced;
    std::string answer;  // the buffer handed to the caller
};

// One lock for the whole library: a host may call from several threads.
std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}

std::array<Record, kFunctionCount>& records() {
    static std::array<Record, kFunctionCount> r;
    return r;
}

Record* recordOf(const char* name) {
    if (!name) return nullptr;
    auto fn = byName(name);
    return fn ? &records()[static_cast<int>(*fn)] : nullptr;
}

}  // namespace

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
    if (p) a.text = std::string(p);
    return a;
}

char* call(Fn fn, Args args) {
    Record& r = records()[static_cast<int>(fn)];
    {
        std::lock_guard guard(lock());
        try {
            ++r.count;
            r.called = true;
            r.lastArgs.clear();
            for (const auto& a : args)
                r.lastArgs.push_back(a.isInt ? std::optional<std::string>(std::to_string(a.i)) : a.text);
            if (!r.forced.empty()) {
                auto f = std::move(r.forced.front());
                r.forced.pop_front();
                if (!f) return nullptr;
                r.answer = std::move(*f);
                return r.answer.data();
            }
        } catch (...) {
        }
    }
    // The device works without the record lock, so that a second caller meanwhile finds
    // the device busy instead of waiting.
    std::string a;
    try {
        a = answer(fn, args);
    } catch (...) {
        // Never let anything escape into the host: the standard's "unknown error".
        try {
            a = unknownError(fn, args.empty() ? 0 : static_cast<int>(args[0].i));
        } catch (...) {
            static char last[] = "0|99999|Erro desconhecido||";
            return last;
        }
    }
    std::lock_guard guard(lock());
    try {
        r.answer = std::move(a);
    } catch (...) {
        static char last[] = "0|99999|Erro desconhecido||";
        return last;
    }
    return r.answer.data();
}

}  // namespace satemu

using namespace satemu;

extern "C" {

SATEMU_EXPORT void SatEmu_ForceNextAnswer(const char* function, const char* answer) {
    std::lock_guard guard(lock());
    try {
        if (Record* r = recordOf(function))
            r->forced.push_back(answer ? std::optional<std::string>(answer) : std::nullopt);
    } catch (...) {
    }
}

SATEMU_EXPORT int SatEmu_CallCount(const char* function) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    return r ? r->count : 0;
}

SATEMU_EXPORT int SatEmu_LastArgCount(const char* function) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    return (r && r->called) ? static_cast<int>(r->lastArgs.size()) : -1;
}

SATEMU_EXPORT const char* SatEmu_LastArg(const char* function, int index, int* length) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    int dummy = 0;
    if (!length) length = &dummy;
    if (!r || !r->called || index < 0 || index >= static_cast<int>(r->lastArgs.size())) {
        *length = -2;
        return nullptr;
    }
    const auto& a = r->lastArgs[index];
    if (!a) {
        *length = -1;
        return nullptr;
    }
    *length = static_cast<int>(a->size());
    return a->c_str();
}

SATEMU_EXPORT void SatEmu_Reset(void) {
    std::lock_guard guard(lock());
    for (auto& r : records()) r = Record{};
    try {
        resetDevice();
    } catch (...) {
    }
}

SATEMU_EXPORT void SatEmu_SetClock(long long secondsSinceEpoch) {
    std::lock_guard guard(lock());
    setClock(secondsSinceEpoch);
}

}  // extern "C"
