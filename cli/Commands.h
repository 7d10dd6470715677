#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Invocation;
struct Resposta;

inline const QString kSemNomeArquivo = QStringLiteral("O nome do arquivo não foi especificado");

// What each command runs once its options are parsed: it reads its arguments, opens the
// device and gives the exit code.
int runConsultar(Invocation& c);
int runStatus(Invocation& c);
int runLogs(Invocation& c);
int runSessao(Invocation& c);
int runVerificar(Invocation& c);
int runMetricas(Invocation& c);
int runBloquear(Invocation& c);
int runDesbloquear(Invocation& c);
int runDesativar(Invocation& c);
int runAtualizar(Invocation& c);
int runTrocarCodigo(Invocation& c);
int runSessaoFiscal(Invocation& c);
int runFimAFim(Invocation& c);
int runAtivar(Invocation& c);
int runAssociar(Invocation& c);
int runRede(Invocation& c);

// Writes `bytes` to the file the user named, whole; exit 0, or 3 with the reason.
int gravarArquivo(Invocation& c, const QString& arquivo, const QByteArray& bytes);
// The stored answer of a session query: printed as it came, its CF-e written to `cfe` when it
// is a sale's. `qual` names the session in the message when it is not ("A sessão 12").
int mostrarGuardada(Invocation& c, const Resposta& resposta, const std::optional<QString>& cfe, const QString& qual);
