#include "DeviceRules.h"

#include "Text.h"

std::optional<QString> activationCode(const QString& typed)
{
    QString code = trimBlanks(typed);
    if (code.size() < kMinCodeLength)
        return std::nullopt;
    return code;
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
