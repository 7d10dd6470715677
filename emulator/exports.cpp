// The sixteen functions of the standard's device library, with C names.
#include "export.h"
#include "functions.h"

using satemu::Arg;
using satemu::Fn;
using satemu::call;

#define I(v) Arg::ofInt(v)
#define T(v) Arg::ofText(v)

extern "C" {

SATEMU_EXPORT char* SATEMU_CALL AtivarSAT(int numeroSessao, int subComando, char* codigoDeAtivacao,
                                          char* CNPJ, int cUF) {
    return call(Fn::AtivarSAT, {I(numeroSessao), I(subComando), T(codigoDeAtivacao), T(CNPJ), I(cUF)});
}

SATEMU_EXPORT char* SATEMU_CALL ComunicarCertificadoICPBRASIL(int numeroSessao, char* codigoDeAtivacao,
                                                              char* certificado) {
    return call(Fn::ComunicarCertificadoICPBRASIL, {I(numeroSessao), T(codigoDeAtivacao), T(certificado)});
}

SATEMU_EXPORT char* SATEMU_CALL EnviarDadosVenda(int numeroSessao, char* codigoDeAtivacao, char* dadosVenda) {
    return call(Fn::EnviarDadosVenda, {I(numeroSessao), T(codigoDeAtivacao), T(dadosVenda)});
}

SATEMU_EXPORT char* SATEMU_CALL CancelarUltimaVenda(int numeroSessao, char* codigoDeAtivacao, char* chave,
                                                    char* dadosCancelamento) {
    return call(Fn::CancelarUltimaVenda,
                {I(numeroSessao), T(codigoDeAtivacao), T(chave), T(dadosCancelamento)});
}

SATEMU_EXPORT char* SATEMU_CALL ConsultarSAT(int numeroSessao) {
    return call(Fn::ConsultarSAT, {I(numeroSessao)});
}

SATEMU_EXPORT char* SATEMU_CALL TesteFimAFim(int numeroSessao, char* codigoDeAtivacao, char* dadosVenda) {
    return call(Fn::TesteFimAFim, {I(numeroSessao), T(codigoDeAtivacao), T(dadosVenda)});
}

SATEMU_EXPORT char* SATEMU_CALL ConsultarStatusOperacional(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::ConsultarStatusOperacional, {I(numeroSessao), T(codigoDeAtivacao)});
}

SATEMU_EXPORT char* SATEMU_CALL ConsultarNumeroSessao(int numeroSessao, char* codigoDeAtivacao,
                                                      int numeroSessaoConsultada) {
    return call(Fn::ConsultarNumeroSessao, {I(numeroSessao), T(codigoDeAtivacao), I(numeroSessaoConsultada)});
}

SATEMU_EXPORT char* SATEMU_CALL ConfigurarInterfaceDeRede(int numeroSessao, char* codigoDeAtivacao,
                                                          char* dadosConfiguracao) {
    return call(Fn::ConfigurarInterfaceDeRede, {I(numeroSessao), T(codigoDeAtivacao), T(dadosConfiguracao)});
}

SATEMU_EXPORT char* SATEMU_CALL AssociarAssinatura(int numeroSessao, char* codigoDeAtivacao, char* CNPJvalue,
                                                   char* assinaturaCNPJs) {
    return call(Fn::AssociarAssinatura,
                {I(numeroSessao), T(codigoDeAtivacao), T(CNPJvalue), T(assinaturaCNPJs)});
}

SATEMU_EXPORT char* SATEMU_CALL AtualizarSoftwareSAT(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::AtualizarSoftwareSAT, {I(numeroSessao), T(codigoDeAtivacao)});
}

SATEMU_EXPORT char* SATEMU_CALL ExtrairLogs(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::ExtrairLogs, {I(numeroSessao), T(codigoDeAtivacao)});
}

SATEMU_EXPORT char* SATEMU_CALL BloquearSAT(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::BloquearSAT, {I(numeroSessao), T(codigoDeAtivacao)});
}

SATEMU_EXPORT char* SATEMU_CALL DesbloquearSAT(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::DesbloquearSAT, {I(numeroSessao), T(codigoDeAtivacao)});
}

SATEMU_EXPORT char* SATEMU_CALL TrocarCodigoDeAtivacao(int numeroSessao, char* codigoDeAtivacao, int opcao,
                                                       char* novoCodigo, char* confNovoCodigo) {
    return call(Fn::TrocarCodigoDeAtivacao,
                {I(numeroSessao), T(codigoDeAtivacao), I(opcao), T(novoCodigo), T(confNovoCodigo)});
}

SATEMU_EXPORT char* SATEMU_CALL ConsultarUltimaSessaoFiscal(int numeroSessao, char* codigoDeAtivacao) {
    return call(Fn::ConsultarUltimaSessaoFiscal, {I(numeroSessao), T(codigoDeAtivacao)});
}

}  // extern "C"
