#pragma once

#include "SatApi.h"

#include <QString>

// The loaded device library: its module handle and one entry per function the program calls.
// An entry stays empty when the library does not export that name.
struct SatLibrary {
    void* handle = nullptr;
    QString path; // the full path it was loaded from

    TConsultarSAT ConsultarSAT = nullptr;
    TTesteFimAFim TesteFimAFim = nullptr;
    TConsultarStatusOperacional ConsultarStatusOperacional = nullptr;
    TConsultarNumeroSessao ConsultarNumeroSessao = nullptr;
    TAssociarAssinatura AssociarAssinatura = nullptr;
    TAtualizarSoftwareSAT AtualizarSoftwareSAT = nullptr;
    TExtrairLogs ExtrairLogs = nullptr;
    TBloquearSAT BloquearSAT = nullptr;
    TDesbloquearSAT DesbloquearSAT = nullptr;
    TTrocarCodigoDeAtivacao TrocarCodigoDeAtivacao = nullptr;
    TConfigurarInterfaceDeRede ConfigurarInterfaceDeRede = nullptr;
    TAtivarSAT AtivarSAT = nullptr;
    TConsultarUltimaSessaoFiscal ConsultarUltimaSessaoFiscal = nullptr;

    bool loaded() const { return handle != nullptr; }

    // Loads the library at `fullPath`; false (with the system's reason) when it does not load.
    // The library stays loaded for the rest of the process: nothing ever unloads it.
    bool load(const QString& fullPath, QString* error = nullptr);
    // Binds the 13 entries by their exact exported names.
    void bind();
};
