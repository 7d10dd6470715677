/*
 * Turns the raw fields of a device answer into listing lines of label, dots and value. statusLines
 * walks the fields from the first labelled one, and statusListingLine picks the label and the
 * value's format from the field's index alone. An operation state that is not a number travels as
 * an exception from the formatting up to statusLines, which ends the list there. The read
 * functions at the end parse the same raw bytes into typed values and return nullopt for what does
 * not fit, while the listing shows dates and sizes without checking them.
 */
#include "device/StatusListing.h"

#include "platform/AnsiCodePage.h"
#include "device/Text.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// Labels of the answer's fields 5 to 27, in order.
const std::array<QString, 23> kStatusLabels = {
    QStringLiteral("NSERIE"),        QStringLiteral("TIPO_LAN"),        QStringLiteral("LAN_IP"),
    QStringLiteral("LAN_MAC"),       QStringLiteral("LAN_MASK"),        QStringLiteral("LAN_GW"),
    QStringLiteral("LAN_DNS_1"),     QStringLiteral("LAN_DNS_2"),       QStringLiteral("STATUS_LAN"),
    QStringLiteral("NIVEL_BATERIA"), QStringLiteral("MT_TOTAL"),        QStringLiteral("MT_USADA"),
    QStringLiteral("DH_ATUAL"),      QStringLiteral("VER_SB"),          QStringLiteral("VER_LAYOUT"),
    QStringLiteral("ULTIMO_CF-E-SAT"), QStringLiteral("LISTA_INICIAL"), QStringLiteral("LISTA_FINAL"),
    QStringLiteral("DH_CFe"),        QStringLiteral("DH_ULTIMA"),       QStringLiteral("CERT_EMISSAO"),
    QStringLiteral("CERT_VENCIMENTO"), QStringLiteral("ESTADO_OPERACAO")};

// Names of ESTADO_OPERACAO's values 0 to 4.
const std::array<QString, 5> kStateNames = {
    QStringLiteral("DESBLOQUEADO"), QStringLiteral("BLOQUEIO SEFAZ"), QStringLiteral("BLOQUEIO CONTRIBUINTE"),
    QStringLiteral("BLOQUEIO AUTONOMO"), QStringLiteral("BLOQUEIO PARA DESATIVACAO")};

// Characters `from` to `to` (counted from 1) of the field's bytes; what lies beyond its end is
// left out.
QByteArray piece(const QByteArray& v, int from, int to)
{
    return v.mid(from - 1, to - from + 1);
}

// AAAAMMDDhhmmss as DD/MM/AAAA - hh:mm:ss, from the bytes as the device sent them.
QString dateTime(const QByteArray& v)
{
    // Nothing is validated: a field cut short keeps its separators, so "20240131" shows as
    // "31/01/2024 - ::".
    return AnsiCodePage::decode(piece(v, 7, 8) + '/' + piece(v, 5, 6) + '/' + piece(v, 1, 4) + " - " + piece(v, 9, 10)
                                + ':' + piece(v, 11, 12) + ':' + piece(v, 13, 14));
}

// AAAAMMDD as DD/MM/AAAA.
QString date(const QByteArray& v)
{
    return AnsiCodePage::decode(piece(v, 7, 8) + '/' + piece(v, 5, 6) + '/' + piece(v, 1, 4));
}

// The state's name; a number without one is shown as the device gave it.
QString stateText(const QByteArray& v)
{
    const std::optional<int> n = readOperationState(v);
    // An empty field fails here too, since it holds no number.
    if (!n)
        throw std::invalid_argument("'" + v.toStdString() + "' is not a valid integer value");
    return operationStateName(*n).value_or(fromUtf8(v) + QStringLiteral(" (desconhecido)"));
}

QString shownValue(int index, const QByteArray& v)
{
    switch (statusFieldKind(index)) {
    case StatusFieldKind::DateTime: return dateTime(v);
    case StatusFieldKind::Date: return date(v);
    case StatusFieldKind::State: return stateText(v);
    // Memory sizes land here as well and are shown with the device's own wording and unit.
    default: return fromUtf8(v);
    }
}

bool allDigits(const QByteArray& v)
{
    for (const char c : v)
        if (c < '0' || c > '9')
            return false;
    // The loop accepts an empty field, so it is refused here.
    return !v.isEmpty();
}

} // namespace

QString statusLabel(int index)
{
    const int n = index - StatusField::FirstLabelled;
    if (n >= 0 && n < int(kStatusLabels.size()))
        return kStatusLabels[size_t(n)];
    // Indexes outside the table still get a label, so a longer answer can be listed: field 28
    // becomes "CAMPO_28".
    return QStringLiteral("CAMPO_") + QString::number(index);
}

StatusFieldKind statusFieldKind(int index)
{
    switch (index) {
    case StatusField::CurrentTime: case StatusField::LastCfeTime: case StatusField::LastContactTime: return StatusFieldKind::DateTime;
    case StatusField::CertIssued: case StatusField::CertExpiry: return StatusFieldKind::Date;
    case StatusField::MemoryTotal: case StatusField::MemoryUsed: return StatusFieldKind::MemorySize;
    case StatusField::OperationState: return StatusFieldKind::State;
    default: return StatusFieldKind::Plain;
    }
}

QString statusListingLine(int index, const QByteArray& v)
{
    const QString label = statusLabel(index);
    // Label and dots together fill 17 characters so that the values line up: "LAN_IP" gets 11
    // dots, and a label of 17 or more gets none.
    return QLatin1Char(' ') + label + QLatin1Char(' ') + QString(qMax(0, 17 - int(label.size())), QLatin1Char('.'))
           + QLatin1Char(' ') + shownValue(index, v);
}

// `reason` is written only on failure and must then point to a string; on success it keeps what it
// held.
QStringList statusLines(const AnswerFields& fields, QString* reason)
{
    QStringList lines;
    for (int i = StatusField::FirstLabelled; i < fields.count(); ++i) {
        try {
            lines << statusListingLine(i, fields.items.at(i));
        } catch (const std::invalid_argument&) {
            *reason = QStringLiteral("Resposta do SAT ilegível: %1 não é um número (\"%2\").")
                          .arg(statusLabel(i), fromUtf8(fields.items.at(i)));
            // The lines before the unreadable field are still returned; those after it are not
            // listed.
            break;
        }
    }
    return lines;
}

std::optional<QString> operationStateName(int code)
{
    if (code >= 0 && code < int(kStateNames.size()))
        return kStateNames[size_t(code)];
    return std::nullopt;
}

// Any integer is accepted, negative ones included; whether it has a name is left to
// operationStateName.
std::optional<int> readOperationState(const QByteArray& v)
{
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QDateTime> readDateTime(const QByteArray& v)
{
    if (v.size() != 14 || !allDigits(v))
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(v), QStringLiteral("yyyyMMddHHmmss"));
    // Digits alone do not make a date: month 13 passes the check above and is refused here. The
    // result is in local time.
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

std::optional<QDate> readDate(const QByteArray& v)
{
    if (v.size() != 8 || !allDigits(v))
        return std::nullopt;
    const QDate d = QDate::fromString(QString::fromLatin1(v), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<qint64> readMemorySize(const QByteArray& v)
{
    // A comma is always a decimal mark, so "1,024 MB" is just over one megabyte, and "1.234.567"
    // does not match. The unit may be missing, but a lone "K" without its B is refused.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,15}(?:[.,]\d{1,6})?)\s*([KMGT]?B)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(v));
    if (!m.hasMatch())
        return std::nullopt;
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString unit = m.captured(2).toUpper();
    int power = 0;
    // The letter's position is the power of 1024: "1,5 MB" gives 2, hence 1572864 bytes; "B" or no
    // unit gives 0.
    if (!unit.isEmpty())
        power = int(QStringLiteral("BKMGT").indexOf(unit.at(0)));
    const double bytes = number.toDouble() * std::pow(1024.0, power);
    // The bound lies just under the largest qint64, so the rounding below cannot overflow; fifteen
    // digits of TB would exceed it.
    if (!std::isfinite(bytes) || bytes > 9.0e18)
        return std::nullopt;
    return qint64(std::llround(bytes));
}
