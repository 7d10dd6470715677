#pragma once

#include "cli/CommandTable.h"
#include "device/Answer.h"
#include "store/ParameterStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class Invocation;

// How a changing command reports its answer: the message the window's box shows for it (on
// standard output for `success`, on standard error for another code), the tax authority's code
// and message after it; with --json one object instead: "saida", "retorno", "mensagem",
// "sessao", "codigoSefaz", "mensagemSefaz" and the command's own members. Exit 0 with
// `success`, 2 with another code, 3 without a readable answer.
int reportAnswer(Invocation& c, const Answer& answer, const QByteArray& success, const QString& message,
                 const QJsonObject& extra = {});
// The --json object of an answer with the exit code `exit`, on standard output.
void printAnswerJson(Invocation& c, const Answer& answer, int exit, const QJsonObject& extra = {});

// rede's options for the page's text fields, each with the field it sets.
struct NetworkTextOption {
    CommandOption option;
    ParameterField field;
};
extern const QList<NetworkTextOption> kNetworkTexts;
