#pragma once

#include "AnswerFields.h"

#include <QString>

#include <optional>

// The rules of what may go to the device, the same for the window and the command line.

inline constexpr int kMinCodeLength = 8;
inline const QString kCodigoCurto = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");
inline const QString kNovoCodigoCurto = QStringLiteral("Novo código de ativação deve ter no mínimo 8 caracteres.");

// An activation code as typed: trimmed, then at least kMinCodeLength characters; nothing when
// it is shorter (the caller says kCodigoCurto).
std::optional<QString> activationCode(const QString& typed);

inline const QString kSessaoInvalida = QStringLiteral("Número de sessão consultada inválida.");

// The number of the session to look up, as typed: trimmed, then a whole number that fits an
// int. The device itself judges whether such a session exists.
std::optional<int> sessionToQuery(const QString& typed);

// A session query answered with the query's own session number in field 0: the device
// answered about the query itself (it refused it), not with the stored session. Throws, as
// every field read does, when the answer has no field 0.
bool answeredAboutQuery(const AnswerFields& campos, const QString& sessaoAtual);
