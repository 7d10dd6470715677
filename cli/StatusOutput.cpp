/*
 * Turns the fields of a status answer into a JSON object, one member per labelled field. The kind
 * of a field picks its reader; a value the reader does not accept is kept as text, except the
 * operation state, which fails the whole conversion.
 */
#include "cli/StatusOutput.h"

#include "device/StatusListing.h"
#include "device/Text.h"

namespace {

// An empty value is null, a value of its field's form its reading, any other its text.
template <typename Parse, typename Json>
QJsonValue valueOrText(const QByteArray& v, const QString& text, Parse parse, Json json)
{
    // Tested before parsing, so a field left blank can be told from one with unreadable text.
    if (v.isEmpty())
        return QJsonValue::Null;
    const auto parsed = parse(v);
    return parsed ? json(*parsed) : QJsonValue(text);
}

} // namespace

std::optional<QJsonObject> statusJson(const AnswerFields& fields, QString* reason)
{
    QJsonObject object;
    for (int i = StatusField::FirstLabelled; i < fields.count(); ++i) {
        const QByteArray& v = fields.items.at(i);
        const QString text = fromUtf8(v);
        QJsonValue value = text;
        switch (statusFieldKind(i)) {
        case StatusFieldKind::Plain: break;
        case StatusFieldKind::DateTime:
            value = valueOrText(v, text, readDateTime, [](const QDateTime& t) { return QJsonValue(t.toString(Qt::ISODate)); });
            break;
        case StatusFieldKind::Date:
            value = valueOrText(v, text, readDate, [](const QDate& d) { return QJsonValue(d.toString(Qt::ISODate)); });
            break;
        case StatusFieldKind::MemorySize:
            // JSON numbers are doubles, which hold whole byte counts exactly up to 2^53.
            value = valueOrText(v, text, readMemorySize, [](qint64 bytes) { return QJsonValue(double(bytes)); });
            break;
        case StatusFieldKind::State: {
            const std::optional<int> n = readOperationState(v);
            // Without a number there is no state to give, so the caller gets the reason and no
            // object.
            if (!n) {
                *reason = QStringLiteral("Resposta do SAT ilegível: ESTADO_OPERACAO não é um número (\"%1\").").arg(text);
                return std::nullopt;
            }
            // A number without a known name is still reported, with "nome" null.
            const std::optional<QString> name = operationStateName(*n);
            value = QJsonObject{{QStringLiteral("codigo"), *n},
                                {QStringLiteral("nome"), name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null)}};
            break;
        }
        }
        object.insert(statusLabel(i), value);
    }
    return object;
}

