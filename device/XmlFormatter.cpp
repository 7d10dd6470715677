#include "device/XmlFormatter.h"

#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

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
        indent(int(depth_));
        out_ += QLatin1Char('<');
        out_ += name;
        for (const QXmlStreamAttribute& a : attributes) {
            out_ += QLatin1Char(' ');
            out_ += a.qualifiedName();
            out_ += QStringLiteral("=\"");
            escape(a.value(), true);
            out_ += QLatin1Char('"');
        }
        // The stack keeps its elements: their text buffers are reused by the next elements.
        if (depth_ == open_.size())
            open_.emplace_back();
        Element& e = open_[depth_++];
        e.hasChildren = false;
        e.text.resize(0);
    }

    void characters(QStringView text)
    {
        // Text outside the root element can only be blank.
        if (depth_ > 0)
            open_[depth_ - 1].text += text;
    }

    void endElement(QStringView name)
    {
        Element& e = open_[depth_ - 1];
        const int depth = int(depth_) - 1;
        if (!e.hasChildren) {
            if (isBlank(e.text)) {
                out_ += QStringLiteral("/>\r\n");
            } else {
                out_ += QLatin1Char('>');
                escape(e.text, false);
                out_ += QStringLiteral("</");
                out_ += name;
                out_ += QStringLiteral(">\r\n");
            }
        } else {
            flushText(e, depth + 1);
            indent(depth);
            out_ += QStringLiteral("</");
            out_ += name;
            out_ += QStringLiteral(">\r\n");
        }
        --depth_;
    }

    // A comment, processing instruction or document type declaration, on its own line.
    void markup(QStringView before, QStringView text, QStringView after)
    {
        openParent();
        indent(int(depth_));
        out_ += before;
        appendWithLineEnds(text);
        out_ += after;
        out_ += QStringLiteral("\r\n");
    }

    QString result() { return std::move(out_); }

private:
    struct Element {
        bool hasChildren = false;
        QString text; // text since the last child, not yet written
    };

    void indent(int depth)
    {
        out_ += QStringView(blanks_).left(2 * std::min(depth, kMaxIndentLevels));
    }

    // The innermost open element gets content of its own lines: its start tag is closed.
    void openParent()
    {
        if (depth_ == 0)
            return;
        Element& parent = open_[depth_ - 1];
        if (!parent.hasChildren) {
            out_ += QStringLiteral(">\r\n");
            parent.hasChildren = true;
        }
        flushText(parent, int(depth_));
    }

    // Text mixed with child elements goes on its own line.
    void flushText(Element& e, int depth)
    {
        if (!isBlank(e.text)) {
            indent(depth);
            escape(QStringView(e.text).trimmed(), false);
            out_ += QStringLiteral("\r\n");
        }
        e.text.resize(0);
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

    // The escaped form of one character, or nothing when it stands as it is.
    static QStringView escaped(QChar c, bool attribute)
    {
        switch (c.unicode()) {
        case '&': return u"&amp;";
        case '<': return u"&lt;";
        case '>': return u"&gt;";
        case '\r': return u"&#13;";
        case '"': return attribute ? QStringView(u"&quot;") : QStringView();
        // A line break in text is a line end of the output; in a value it must stay one.
        case '\n': return attribute ? QStringView(u"&#10;") : QStringView(u"\r\n");
        case '\t': return attribute ? QStringView(u"&#9;") : QStringView();
        default: return {};
        }
    }

    // Characters that need nothing are appended in runs, not one by one.
    void escape(QStringView text, bool attribute)
    {
        qsizetype run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QStringView replacement = escaped(text[i], attribute);
            if (replacement.isNull())
                continue;
            out_ += text.mid(run, i - run);
            out_ += replacement;
            run = i + 1;
        }
        out_ += text.mid(run);
    }

    QString blanks_;
    QString out_;
    std::vector<Element> open_; // open elements are open_[0 .. depth_)
    std::size_t depth_ = 0;
};

} // namespace

QString formatXml(const QString& xml)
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
        case QXmlStreamReader::EndElement: f.endElement(reader.qualifiedName()); break;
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
