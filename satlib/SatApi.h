#pragma once

// The device maker's library: every function takes the session number first and answers with
// a NUL-terminated text owned by the library. 32-bit Windows libraries use stdcall; everywhere
// else the platform's default C convention applies.
#if defined(_WIN32) && !defined(_WIN64)
#define SAT_CALL __stdcall
#else
#define SAT_CALL
#endif

extern "C" {
using TConsultarSAT = char*(SAT_CALL*)(int sessao);
using TTesteFimAFim = char*(SAT_CALL*)(int sessao, char* codigo, char* dadosVenda);
using TConsultarStatusOperacional = char*(SAT_CALL*)(int sessao, char* codigo);
using TConsultarNumeroSessao = char*(SAT_CALL*)(int sessao, char* codigo, int sessaoConsultada);
using TAssociarAssinatura = char*(SAT_CALL*)(int sessao, char* codigo, char* cnpjValue, char* assinatura);
using TAtualizarSoftwareSAT = char*(SAT_CALL*)(int sessao, char* codigo);
using TExtrairLogs = char*(SAT_CALL*)(int sessao, char* codigo);
using TBloquearSAT = char*(SAT_CALL*)(int sessao, char* codigo);
using TDesbloquearSAT = char*(SAT_CALL*)(int sessao, char* codigo);
using TTrocarCodigoDeAtivacao = char*(SAT_CALL*)(int sessao, char* codigo, int opcao, char* novoCodigo,
                                                 char* confNovoCodigo);
using TConfigurarInterfaceDeRede = char*(SAT_CALL*)(int sessao, char* codigo, char* dadosConfiguracao);
using TAtivarSAT = char*(SAT_CALL*)(int sessao, int subComando, char* codigo, char* cnpj, int cUF);
using TConsultarUltimaSessaoFiscal = char*(SAT_CALL*)(int sessao, char* codigo);
}
