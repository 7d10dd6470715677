#include "DeviceRules.h"

#include "Text.h"

std::optional<QString> activationCode(const QString& typed)
{
    QString code = trimBlanks(typed);
    if (code.size() < kMinCodeLength)
        return std::nullopt;
    return code;
}

std::optional<QString> activationCodeRefusal(const QString& typed, const QString& typedConfirmation)
{
    const std::optional<QString> code = activationCode(typed);
    const std::optional<QString> confirmation = activationCode(typedConfirmation);
    if (!code || !confirmation)
        return kCodigoCurto;
    if (*code != *confirmation)
        return kConfirmacaoCodigo;
    return std::nullopt;
}

std::optional<int> sessionToQuery(const QString& typed)
{
    bool ok = false;
    const int numero = trimBlanks(typed).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return numero;
}

bool answeredAboutQuery(const AnswerFields& campos, const QString& sessaoAtual)
{
    return campos[0] == sessaoAtual.toLatin1();
}

std::optional<QString> newCodeRefusal(const QString& typedNew, const QString& typedConfirmation)
{
    const std::optional<QString> novo = activationCode(typedNew);
    if (!novo)
        return kNovoCodigoCurto;
    if (*novo != trimBlanks(typedConfirmation))
        return kConfirmacaoNovoCodigo;
    return std::nullopt;
}

QString activationMessage(const AnswerFields& campos)
{
    if (campos[1] == "04000")
        return QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.");
    return mensagemComum(campos);
}

QString associationMessage(const AnswerFields& campos)
{
    if (campos[2] != "0000")
        return fromUtf8(campos[1] + ": [" + campos[2] + "] " + campos[3]);
    return fromUtf8(campos[1] + ": " + campos[3]);
}

QString networkMessage(const AnswerFields& campos)
{
    // Answers that carry a four-character code in field 2 have their message in field 3.
    const QByteArray& mensagem = fromUtf8(campos[2]).size() == 4 ? campos[3] : campos[2];
    return fromUtf8(campos[1] + ": " + mensagem);
}
