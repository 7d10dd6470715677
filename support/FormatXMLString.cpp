#include "FormatXMLString.h"

#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Indentation stops growing here, so a pathologically deep document cannot make the output
// (and the time) grow with the square of its size; real documents stay far below.
constexpr int kMaxIndentLevels = 100;

bool isBlank(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    return true;
}

class Formatter {
public:
    explicit Formatter(qsizetype sizeHint)
        : blanks_(2 * kMaxIndentLevels, QLatin1Char(' '))
    {
        out_.reserve(sizeHint + sizeHint / 2 + 64);
    }

    void declaration(const QXmlStreamReader& reader, QStringView source)
    {
        out_ += QStringLiteral("<?xml version=\"");
        out_ += reader.documentVersion();
        out_ += QLatin1Char('"');
        if (!reader.documentEncoding().isEmpty()) {
            out_ += QStringLiteral(" encoding=\"");
            out_ += reader.documentEncoding();
            out_ += QLatin1Char('"');
        }
        // The reader tells "yes" from anything else, not "no" from absent: look at the
        // declaration itself.
        static const QRegularExpression standalone(QStringLiteral("standalone\\s*=\\s*[\"'](yes|no)[\"']"));
        const QRegularExpressionMatch m = standalone.match(source);
        if (m.hasMatch()) {
            out_ += QStringLiteral(" standalone=\"");
            out_ += m.capturedView(1);
            out_ += QLatin1Char('"');
        }
        out_ += QStringLiteral("?>\r\n");
    }

    void startElement(QStringView name, const QXmlStreamAttributes& attributes)
    {
        openParent();
        indent(int(open_.size()));
        out_ += QLatin1Char('<');
        out_ += name;
        for (const QXmlStreamAttribute& a : attributes) {
            out_ += QLatin1Char(' ');
            out_ += a.qualifiedName();
            out_ += QStringLiteral("=\"");
            escape(a.value(), true);
            out_ += QLatin1Char('"');
        }
        open_.append(Element{name.toString(), false, QString()});
    }

    void characters(QStringView text)
    {
        // Text outside the root element can only be blank.
        if (!open_.isEmpty())
            open_.last().text += text;
    }

    void endElement()
    {
        Element& e = open_.last();
        const int depth = int(open_.size()) - 1;
        if (!e.hasChildren) {
            if (isBlank(e.text)) {
                out_ += QStringLiteral("/>\r\n");
            } else {
                out_ += QLatin1Char('>');
                escape(e.text, false);
                out_ += QStringLiteral("</");
                out_ += e.name;
                out_ += QStringLiteral(">\r\n");
            }
        } else {
            flushText(e, depth + 1);
            indent(depth);
            out_ += QStringLiteral("</");
            out_ += e.name;
            out_ += QStringLiteral(">\r\n");
        }
        open_.removeLast();
    }

    // A comment, processing instruction or document type declaration, on its own line.
    void markup(QStringView before, QStringView text, QStringView after)
    {
        openParent();
        indent(int(open_.size()));
        out_ += before;
        appendWithLineEnds(text);
        out_ += after;
        out_ += QStringLiteral("\r\n");
    }

    QString result() { return std::move(out_); }

private:
    struct Element {
        QString name;
        bool hasChildren;
        QString text; // text since the last child, not yet written
    };

    void indent(int depth)
    {
        out_ += QStringView(blanks_).left(2 * std::min(depth, kMaxIndentLevels));
    }

    // The innermost open element gets content of its own lines: its start tag is closed.
    void openParent()
    {
        if (open_.isEmpty())
            return;
        Element& parent = open_.last();
        if (!parent.hasChildren) {
            out_ += QStringLiteral(">\r\n");
            parent.hasChildren = true;
        }
        flushText(parent, int(open_.size()));
    }

    // Text mixed with child elements goes on its own line.
    void flushText(Element& e, int depth)
    {
        if (!isBlank(e.text)) {
            indent(depth);
            escape(QStringView(e.text).trimmed(), false);
            out_ += QStringLiteral("\r\n");
        }
        e.text.clear();
    }

    void appendWithLineEnds(QStringView text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                out_ += QStringLiteral("\r\n");
            else
                out_ += c;
        }
    }

    void escape(QStringView text, bool attribute)
    {
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '&': out_ += QStringLiteral("&amp;"); break;
            case '<': out_ += QStringLiteral("&lt;"); break;
            case '>': out_ += QStringLiteral("&gt;"); break;
            case '\r': out_ += QStringLiteral("&#13;"); break;
            case '"':
                if (attribute)
                    out_ += QStringLiteral("&quot;");
                else
                    out_ += c;
                break;
            case '\n':
                // A line break in text is a line end of the output; in a value it must stay one.
                if (attribute)
                    out_ += QStringLiteral("&#10;");
                else
                    out_ += QStringLiteral("\r\n");
                break;
            case '\t':
                if (attribute)
                    out_ += QStringLiteral("&#9;");
                else
                    out_ += c;
                break;
            default: out_ += c;
            }
        }
    }

    QString blanks_;
    QString out_;
    QList<Element> open_;
};

} // namespace

QString FormatXMLString(const QString& xml)
{
    QXmlStreamReader reader(xml);
    // Prefixes and namespace declarations are written back exactly as they came.
    reader.setNamespaceProcessing(false);
    Formatter f(xml.size());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // Reported for every document; only one with a declaration has a version.
            if (!reader.documentVersion().isEmpty())
                f.declaration(reader, QStringView(xml).left(reader.characterOffset()));
            break;
        case QXmlStreamReader::StartElement: f.startElement(reader.qualifiedName(), reader.attributes()); break;
        case QXmlStreamReader::EndElement: f.endElement(); break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: f.characters(reader.text()); break;
        case QXmlStreamReader::Comment: f.markup(u"<!--", reader.text(), u"-->"); break;
        case QXmlStreamReader::ProcessingInstruction: {
            const QString data = reader.processingInstructionData().toString();
            f.markup(u"<?", reader.processingInstructionTarget().toString() + (data.isEmpty() ? QString() : u' ' + data),
                     u"?>");
            break;
        }
        case QXmlStreamReader::DTD: f.markup(u"", reader.text(), u""); break;
        default: break;
        }
    }
    if (reader.hasError())
        throw XMLFormatError(QStringLiteral("XML mal formado (linha %1, coluna %2): %3")
                                 .arg(reader.lineNumber())
                                 .arg(reader.columnNumber())
                                 .arg(reader.errorString())
                                 .toStdString());
    return f.result();
}
