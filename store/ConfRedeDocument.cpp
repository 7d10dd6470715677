/*
 * Selects the network settings that apply and writes them as XML, or masks such a document for
 * display. The values of tipoInter, tipoLan and proxy decide which detail elements follow them.
 * The store must be open, and during an edit the uncommitted values are the ones written.
 */
#include "store/ConfRedeDocument.h"

#include "store/ParameterStore.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <optional>
#include <stdexcept>

namespace {

// Qt's writer would declare the encoding as "UTF-8"; the device's documents say "utf-8".
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

QByteArray confRedeDocument(const ParameterStore& store)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(false);
    // Each element is named as the field it carries.
    const auto element = [&](ParameterField field) { xml.writeTextElement(fieldName(field), store.stringValue(field)); };

    xml.writeStartElement(QStringLiteral("config"));
    element(ParameterField::tipoInter);
    if (store.stringValue(ParameterField::tipoInter) == QLatin1String("WIFI")) {
        element(ParameterField::SSID);
        element(ParameterField::seg);
        // Only the exact text "NONE" drops codigo; an empty seg still writes it.
        if (store.stringValue(ParameterField::seg) != QLatin1String("NONE"))
            element(ParameterField::codigo);
    }
    element(ParameterField::tipoLan);
    const QString tipoLan = store.stringValue(ParameterField::tipoLan);
    // Another value, such as "DHCP", adds no detail elements.
    if (tipoLan == QLatin1String("IPFIX")) {
        for (const ParameterField field : {ParameterField::lanIP, ParameterField::lanMask, ParameterField::lanGW, ParameterField::lanDNS1, ParameterField::lanDNS2})
            element(field);
    } else if (tipoLan == QLatin1String("PPPoE")) {
        element(ParameterField::usuario);
        element(ParameterField::senha);
    }
    element(ParameterField::proxy);
    // A hand-edited value that is no number names no mode: no proxy details.
    if (store.optionalIntValue(ParameterField::proxy) == std::optional<int>(1)) {
        for (const ParameterField field : {ParameterField::proxy_ip, ParameterField::proxy_porta, ParameterField::proxy_user, ParameterField::proxy_senha})
            element(field);
    }
    xml.writeEndElement();
    if (xml.hasError())
        throw std::runtime_error("Não foi possível montar o documento de configuração da rede.");
    // The writer was never asked for a declaration, so body starts at config and this one goes in
    // front.
    return QByteArray(kDeclaration) + body;
}

QByteArray withHiddenPasswords(const QByteArray& document)
{
    // Text content has "<" escaped, so [^<]+ runs to the closing tag. An empty password element
    // does not match and stays empty; the fixed eight asterisks hide the length of the others.
    static const QRegularExpression password(QStringLiteral("<(codigo|senha|proxy_senha)>[^<]+</\\1>"));
    return QString::fromUtf8(document).replace(password, QStringLiteral("<\\1>********</\\1>")).toUtf8();
}
