#include "ConfRedeDocument.h"

#include "ParameterStore.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <optional>
#include <stdexcept>

namespace {

// Qt's writer would declare the encoding as "UTF-8"; the device's documents say "utf-8".
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

QByteArray geraxml(const ParameterStore& cds)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(false);
    // Each element is named as the field it carries.
    const auto element = [&](Campo field) { xml.writeTextElement(fieldName(field), cds.FieldAsString(field)); };

    xml.writeStartElement(QStringLiteral("config"));
    element(Campo::tipoInter);
    if (cds.FieldAsString(Campo::tipoInter) == QLatin1String("WIFI")) {
        element(Campo::SSID);
        element(Campo::seg);
        if (cds.FieldAsString(Campo::seg) != QLatin1String("NONE"))
            element(Campo::codigo);
    }
    element(Campo::tipoLan);
    const QString tipoLan = cds.FieldAsString(Campo::tipoLan);
    if (tipoLan == QLatin1String("IPFIX")) {
        for (const Campo field : {Campo::lanIP, Campo::lanMask, Campo::lanGW, Campo::lanDNS1, Campo::lanDNS2})
            element(field);
    } else if (tipoLan == QLatin1String("PPPoE")) {
        element(Campo::usuario);
        element(Campo::senha);
    }
    element(Campo::proxy);
    // A hand-edited value that is no number names no mode: no proxy details.
    if (cds.FieldAsOptionalInteger(Campo::proxy) == std::optional<int>(1)) {
        for (const Campo field : {Campo::proxy_ip, Campo::proxy_porta, Campo::proxy_user, Campo::proxy_senha})
            element(field);
    }
    xml.writeEndElement();
    if (xml.hasError())
        throw std::runtime_error("Não foi possível montar o documento de configuração da rede.");
    return QByteArray(kDeclaration) + body;
}

QByteArray withHiddenPasswords(const QByteArray& documento)
{
    static const QRegularExpression password(QStringLiteral("<(codigo|senha|proxy_senha)>[^<]+</\\1>"));
    return QString::fromUtf8(documento).replace(password, QStringLiteral("<\\1>********</\\1>")).toUtf8();
}
