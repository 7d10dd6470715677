#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Invocation;
struct Answer;

// What each command runs once its options are parsed: it reads its arguments, opens the
// device and gives the exit code.
int runQuery(Invocation& c);
int runStatus(Invocation& c);
int runLogs(Invocation& c);
int runSession(Invocation& c);
int runCheck(Invocation& c);
int runMetrics(Invocation& c);
int runBlock(Invocation& c);
int runUnblock(Invocation& c);
int runDeactivate(Invocation& c);
int runUpdate(Invocation& c);
int runChangeCode(Invocation& c);
int runFiscalSession(Invocation& c);
int runEndToEnd(Invocation& c);
int runActivate(Invocation& c);
int runAssociate(Invocation& c);
int runNetwork(Invocation& c);

// Writes `bytes` to the file the user named, whole; exit 0, or 3 with the reason.
int saveBytes(Invocation& c, const QString& path, const QByteArray& bytes);
// The stored (readable) answer of a session query: printed as it came, its CF-e written to `cfe` when it
// is a sale's. `whichSession` names the session in the message when it is not ("A sessão 12").
int showStoredAnswer(Invocation& c, const Answer& answer, const std::optional<QString>& cfe, const QString& whichSession);
