/*
 * Supplies the fixed text of both configuration files and escapes attribute values. A parameter
 * file is the head, field declarations, metadata tail, one ROW and packet tail, joined in that
 * order. The default file and ParameterStore's serialize share these pieces, so a change here
 * reaches both.
 */
#include "store/ParameterFileFormat.h"

#include <QList>

namespace ParameterFileFormat {

QByteArray packetHead()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
}

QByteArray metadataTail()
{
    // The log "1 0 4" says row 1 changes no earlier row and was inserted. It needs a ROW after it:
    // with none, parseChangeLog rejects row 1 as nonexistent.
    return QByteArrayLiteral("</FIELDS><PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA>");
}

QByteArray packetTail()
{
    return QByteArrayLiteral("</ROWDATA></DATAPACKET>");
}

QByteArray fieldDeclarations(int passwordWidth)
{
    QByteArray out;
    for (const FieldDef& f : kFields) {
        out += "<FIELD attrname=\"";
        out += f.name;
        switch (f.kind) {
        case FieldKind::Ansi:
            out += "\" fieldtype=\"string\" WIDTH=\"";
            // A password's own width limits its clear text in the store; the file holds the
            // protected form, so the caller gives that width.
            out += QByteArray::number(f.password ? passwordWidth : f.width);
            out += "\"/>";
            break;
        case FieldKind::Integer:
            out += "\" fieldtype=\"i4\"/>";
            break;
        case FieldKind::Memo:
            out += "\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"";
            out += QByteArray::number(f.width);
            out += "\"/>";
            break;
        case FieldKind::Wide:
            // Two bytes a character.
            out += "\" fieldtype=\"string.uni\" WIDTH=\"";
            out += QByteArray::number(2 * f.width);
            out += "\"/>";
            break;
        }
    }
    return out;
}

QByteArray defaultParameterFile()
{
    // A field missing from this row, such as seg, reads back without a value.
    return packetHead() + fieldDeclarations(64) + metadataTail()
        + "<ROW RowState=\"4\" tipoInter=\"ETHE\" SSID=\"\" codigo=\"\" tipoLan=\"DHCP\" "
          "lanIP=\"\" lanMask=\"\" lanGW=\"\" lanDNS1=\"\" lanDNS2=\"\" usuario=\"\" senha=\"\" "
          "proxy=\"0\" proxy_ip=\"\" proxy_porta=\"\" proxy_user=\"\" proxy_senha=\"\" uf=\"35\"/>"
        + packetTail() + "\r\n";
}

QByteArray defaultConfRede()
{
    // Same elements confRedeDocument gives for the default record, plus the line end.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config>"
                             "<tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan>"
                             "<proxy>0</proxy></config>\r\n");
}

QByteArray escapeAttribute(const QString& value)
{
    QByteArray out;
    out.reserve(value.size());
    // Whole code points keep a surrogate pair together: U+1F600 becomes the single reference
    // &#128512;.
    for (const char32_t c : value.toUcs4()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // A raw tab or line break in an attribute would be read back as a space, so tab
            // becomes &#9;.
            if (c < 0x20 || c >= 0x7F)
                out += "&#" + QByteArray::number(quint32(c)) + ';';
            else
                out += char(c);
        }
    }
    return out;
}

} // namespace ParameterFileFormat
