#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The operational status answer: fields 5 to 27 with their labels, the way the listing shows
// each value, and the values read as dates, sizes and the state for whoever needs more than text.
namespace StatusCampo {
constexpr int Primeiro = 5;
constexpr int MtTotal = 15;
constexpr int MtUsada = 16;
constexpr int DhAtual = 17;
constexpr int VerSb = 18;
constexpr int DhCFe = 23;
constexpr int DhUltima = 24;
constexpr int CertEmissao = 25;
constexpr int CertVencimento = 26;
constexpr int EstadoOperacao = 27;
} // namespace StatusCampo

enum class TipoCampoStatus { Texto, DataHora, Data, Memoria, Estado };

// The label of field `index` (5 and up); a field past the 23 known ones is "CAMPO_" and its index.
QString rotuloStatus(int index);
TipoCampoStatus tipoCampoStatus(int index);

// The listing's line for field `index`: a space, the label, a space, full stops up to the 20th
// character, a space, then the value as shown (every value starts at the 21st character).
// Throws std::invalid_argument when ESTADO_OPERACAO is not a number: the listing ends there.
QString linhaStatus(int index, const QByteArray& valor);

// Name of an ESTADO_OPERACAO value; nothing for a value without one.
std::optional<QString> nomeEstado(int codigo);

// Strict readings; nothing when the text is not of that form.
std::optional<QDateTime> lerDataHora(const QByteArray& valor); // AAAAMMDDhhmmss, local time
std::optional<QDate> lerData(const QByteArray& valor);         // AAAAMMDD
std::optional<int> lerEstado(const QByteArray& valor);         // a decimal number
// A memory size in bytes: a number, optionally followed by B, KB, MB, GB or TB (powers of
// 1024; "4 GB", "260 MB", "1870127104").
std::optional<qint64> lerMemoria(const QByteArray& valor);
