/*
 * Checks what the user typed before it goes to the device, and words some of its answers. The
 * refusal functions return the message of the first rule broken, or nothing, and share
 * activationCode() for trimming and length; the message functions throw when a field they read is
 * missing.
 */
#include "device/DeviceRules.h"

#include "device/Text.h"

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
        return kShortCodeMessage;
    if (*code != *confirmation)
        return kCodeConfirmationMessage;
    return std::nullopt;
}

std::optional<int> sessionToQuery(const QString& typed)
{
    bool ok = false;
    // Empty text, other characters and numbers too large for an int all leave ok false.
    const int number = trimBlanks(typed).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool answeredAboutQuery(const AnswerFields& fields, const QString& sessionNumber)
{
    // Compared as bytes, not as numbers: 000123 and 123 differ.
    return fields[0] == sessionNumber.toLatin1();
}

std::optional<QString> newCodeRefusal(const QString& typedNew, const QString& typedConfirmation)
{
    const std::optional<QString> newCode = activationCode(typedNew);
    if (!newCode)
        return kShortNewCodeMessage;
    // The confirmation is only trimmed, so a short one is reported as a mismatch, not as too
    // short.
    if (*newCode != trimBlanks(typedConfirmation))
        return kNewCodeConfirmationMessage;
    return std::nullopt;
}

QString activationMessage(const AnswerFields& fields)
{
    if (fields[1] == "04000")
        return QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.");
    return codeAndMessage(fields);
}

QString associationMessage(const AnswerFields& fields)
{
    // Field 3 is read either way; 1234 in field 2 would show as [1234] before it.
    if (fields[2] != "0000")
        return fromUtf8(fields[1] + ": [" + fields[2] + "] " + fields[3]);
    return fromUtf8(fields[1] + ": " + fields[3]);
}

QString networkMessage(const AnswerFields& fields)
{
    // Answers that carry a four-character code in field 2 have their message in field 3.
    const QByteArray& message = fields[fields.messageIndex(AnswerFields::ExtraCodeForm::FourCharacters)];
    return fromUtf8(fields[1] + ": " + message);
}
