#include "SatLibrary.h"

#include "DynamicLibrary.h"

namespace {

template <typename Fn>
void bindEntry(void* handle, Fn& entry, const char* name)
{
    entry = reinterpret_cast<Fn>(DynamicLibrary::resolve(handle, name));
}

} // namespace

bool SatLibrary::load(const QString& fullPath, QString* error)
{
    // A library loaded before is dropped from the entries, not unloaded: its answers may
    // still be referenced, and the process keeps it anyway.
    *this = SatLibrary();
    handle = DynamicLibrary::load(fullPath, error);
    if (handle)
        path = fullPath;
    return handle != nullptr;
}

void SatLibrary::bind()
{
#define BIND(name) bindEntry(handle, name, #name)
    BIND(ConsultarSAT);
    BIND(TesteFimAFim);
    BIND(ConsultarStatusOperacional);
    BIND(ConsultarNumeroSessao);
    BIND(AssociarAssinatura);
    BIND(AtualizarSoftwareSAT);
    BIND(ExtrairLogs);
    BIND(BloquearSAT);
    BIND(DesbloquearSAT);
    BIND(TrocarCodigoDeAtivacao);
    BIND(ConfigurarInterfaceDeRede);
    BIND(AtivarSAT);
    BIND(ConsultarUltimaSessaoFiscal);
#undef BIND
}
