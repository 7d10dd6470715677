#pragma once

#include "device/AnswerFields.h"
#include "device/Text.h"

#include <QString>

#include <optional>

// The rules of what may go to the device, the same for the window and the command line.

inline constexpr int kMinCodeLength = 8;
inline const QString kShortCodeMessage = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");
inline const QString kShortNewCodeMessage = QStringLiteral("Novo código de ativação deve ter no mínimo 8 caracteres.");

// An activation code as typed: trimmed, then at least kMinCodeLength characters; nothing when
// it is shorter (the caller says kShortCodeMessage).
std::optional<QString> activationCode(const QString& typed);

// An activation: the code the device is to accept from now on and its second typing, each
// trimmed and at least kMinCodeLength characters (kShortCodeMessage), then the same. The refusal's
// message, or nothing.
inline const QString kCodeConfirmationMessage = QStringLiteral("Erro na confirmação do Código de Ativação.");
std::optional<QString> activationCodeRefusal(const QString& typed, const QString& typedConfirmation);

// AtivarSAT's sub-command: a certificate from the tax authority's own authority, the only kind
// the window offers ("AC-SAT - SEFAZ").
inline constexpr int kAcSatSubCommand = 1;

// The activation's other checks, after the code's.
inline const QString kInvalidCnpjMessage = QStringLiteral("CNPJ inválido.");
inline const QString kInvalidUfMessage = QStringLiteral("UF inválida.");
// What the activation shows of its answer: its own text for 04000, the common message otherwise.
// Throws, as every field read does, when a field is missing.
QString activationMessage(const AnswerFields& fields);

// The association's checks, in the order the window makes them: the taxpayer's CNPJ, the
// software house's, the signature (its text, or the file it is read from), the code, and the
// signature's field (the text, or the file's name) filled.
inline const QString kInvalidTaxpayerCnpjMessage = QStringLiteral("CNPJ Contribuinte inválido.");
inline const QString kInvalidSoftwareHouseCnpjMessage = QStringLiteral("CNPJ Software House inválido.");
inline const QString kEmptySignatureMessage =
    QStringLiteral("O campo \"Assinatura da Aplic. Comercial\" deve ser preenchido!");
// The 28 digits the association sends: the software house's CNPJ, then the taxpayer's.
inline QString associationCnpjValue(const QString& cnpjSoftwareHouse, const QString& taxpayerCnpj)
{
    return cnpjSoftwareHouse + taxpayerCnpj;
}
// What the association shows of its answer: field 1, the extra code in brackets unless it is
// "0000", and field 3. Throws when a field is missing.
QString associationMessage(const AnswerFields& fields);

// What the network send shows of its answer: field 1 and its message (field 3 when field 2 has
// four characters). Throws when a field is missing.
QString networkMessage(const AnswerFields& fields);

inline const QString kInvalidSessionMessage = QStringLiteral("Número de sessão consultada inválida.");

// The number of the session to look up, as typed: trimmed, then a whole number that fits an
// int. The device itself judges whether such a session exists.
std::optional<int> sessionToQuery(const QString& typed);

// A session query answered with the query's own session number in field 0: the device
// answered about the query itself (it refused it), not with the stored session. Throws, as
// every field read does, when the answer has no field 0.
bool answeredAboutQuery(const AnswerFields& fields, const QString& sessionNumber);

// The code change: the new code as typed must keep kMinCodeLength characters once trimmed
// (kShortNewCodeMessage), and its confirmation, trimmed, must be the same. The refusal's message,
// or nothing. The authorising code (current or emergency) has no length rule of its own.
inline const QString kNewCodeConfirmationMessage = QStringLiteral("Erro na confirmação do novo Código de Ativação.");
std::optional<QString> newCodeRefusal(const QString& typedNew, const QString& typedConfirmation);
// TrocarCodigoDeAtivacao's option: 1 authorised by the activation code, 2 by the emergency code.
inline int codeChangeOption(bool emergency)
{
    return emergency ? 2 : 1;
}

// What deactivation asks the user to check and do, before the block request it sends (lines
// joined by "\n\r", as the window's boxes show them).
inline const QString kDeactivationWarning = QStringLiteral(
    "Atenção:\n\rVerifique se após finalizar esta função o LED \"SAT Bloqueado\" está piscando.\n\rIsto indica que "
    "o processo de DESATIVAÇÂO foi concluído na retaguarda da SEFAZ.\n\rPara que o SAT recupere as configurações de "
    "fábrica você deve agora pressionar o botão reset por 5 segundos.\n\rPor favor aguarde.\n\rEsta função pode "
    "demorar alguns minutos.");
