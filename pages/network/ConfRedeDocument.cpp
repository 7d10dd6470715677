/*
 * Turns the stored network settings into the XML document for the device. The network type, LAN
 * type and proxy mode are written for each configuration, and their values decide which detail
 * elements follow them.
 */
#include "ConfRedeDocument.h"

#include "ParameterStore.h"

#include <QXmlStreamWriter>

#include <optional>
#include <stdexcept>

namespace {

// Qt's writer would declare the encoding as "UTF-8"; the device's documents say "utf-8".
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

// With tipoInter "WIFI", seg "NONE", tipoLan "PPPoE" and proxy 0, the elements under config are
// tipoInter, SSID, seg, tipoLan, usuario, senha and proxy. The comparisons are case-sensitive, and
// an unmatched value is still written, only without details.
QByteArray geraxml(const ParameterStore& cds)
{
    const auto field = [&cds](const char* name) { return cds.FieldAsString(QLatin1String(name)); };

    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(false);
    const auto element = [&](const char* name) { xml.writeTextElement(QLatin1String(name), field(name)); };

    xml.writeStartElement(QStringLiteral("config"));
    element("tipoInter");
    if (field("tipoInter") == QLatin1String("WIFI")) {
        element("SSID");
        element("seg");
        if (field("seg") != QLatin1String("NONE"))
            element("codigo");
    }
    element("tipoLan");
    const QString tipoLan = field("tipoLan");
    if (tipoLan == QLatin1String("IPFIX")) {
        for (const char* name : {"lanIP", "lanMask", "lanGW", "lanDNS1", "lanDNS2"})
            element(name);
    } else if (tipoLan == QLatin1String("PPPoE")) {
        element("usuario");
        element("senha");
    }
    element("proxy");
    // A hand-edited value that is no number names no mode: no proxy details.
    if (cds.FieldAsOptionalInteger(QStringLiteral("proxy")) == std::optional<int>(1)) {
        for (const char* name : {"proxy_ip", "proxy_porta", "proxy_user", "proxy_senha"})
            element(name);
    }
    xml.writeEndElement();
    // The writer does not throw by itself; it records a failure, such as a character XML does not
    // allow, and this check keeps a damaged document from being returned.
    if (xml.hasError())
        throw std::runtime_error("Não foi possível montar o documento de configuração da rede.");
    return QByteArray(kDeclaration) + body;
}
