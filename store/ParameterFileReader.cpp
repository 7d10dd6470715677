#include "store/ParameterStore.h"
#include "store/ParameterFileFormat.h"

#include "platform/AnsiCodePage.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>
#include <vector>

namespace ParameterFileFormat {

int fieldIndex(QStringView name)
{
    for (int i = 0; i < kFieldCount; ++i)
        if (name.compare(QLatin1String(kFields[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Client dataset row states, as bits.
constexpr int kStateOriginal = 1;
constexpr int kStateDeleted = 2;
constexpr int kStateInserted = 4;
constexpr int kStateModified = 8;

struct Row {
    std::map<int, QString> values; // by field position
    int state = 0;
};

[[noreturn]] void fail(const QString& reason)
{
    throw StoreReadError(reason.toStdString());
}

bool isSpace(char c)
{
    return QChar::fromLatin1(c).isSpace();
}

// Whether an XML declaration names an encoding: "encoding" after white space, then "=". A plain
// scan: start-up reads this file before the window opens, and a pattern would be compiled for it.
bool declaresEncoding(QByteArrayView declaration)
{
    constexpr QByteArrayView name("encoding");
    for (qsizetype at = declaration.indexOf(name); at > 0; at = declaration.indexOf(name, at + 1)) {
        if (!isSpace(declaration[at - 1]))
            continue;
        qsizetype i = at + name.size();
        while (i < declaration.size() && isSpace(declaration[i]))
            ++i;
        if (i < declaration.size() && declaration[i] == '=')
            return true;
    }
    return false;
}

// Files of this program are ASCII; earlier versions wrote their 8-bit text as raw bytes of the
// system code page without declaring an encoding. A declared encoding or a byte-order mark is
// left to the XML reader; otherwise the bytes are taken as UTF-8 when they are valid UTF-8,
// else as the 8-bit code page.
void feed(QXmlStreamReader& xml, const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith("\xFE\xFF");
    bool declared = false;
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        declared = end > 0 && declaresEncoding(QByteArrayView(bytes).first(end));
    }
    if (bom || declared) {
        xml.addData(bytes);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = AnsiCodePage::decode(bytes);
    xml.addData(text);
}

Row readRow(const QXmlStreamAttributes& attributes)
{
    Row row;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name().compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int state = a.value().toInt(&ok);
            row.state = ok ? state : 0;
            continue;
        }
        const int field = fieldIndex(a.name());
        if (field >= 0)
            row.values[field] = a.value().toString();
    }
    return row;
}

struct Triple {
    int row, changes, state;
};

std::vector<Triple> parseChangeLog(const QString& text, int rowCount)
{
    // Numbers between runs of white space.
    QList<QStringView> tokens;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        if (i > start)
            tokens.append(QStringView(text).sliced(start, i - start));
    }
    if (tokens.size() % 3 != 0)
        fail(QStringLiteral("O registro de alterações (CHANGE_LOG) está incompleto."));
    std::vector<Triple> log;
    for (qsizetype i = 0; i < tokens.size(); i += 3) {
        int v[3];
        for (int k = 0; k < 3; ++k) {
            bool ok = false;
            v[k] = tokens[i + k].toInt(&ok);
            if (!ok || v[k] < 0)
                fail(QStringLiteral("O registro de alterações (CHANGE_LOG) contém um valor inválido: \"%1\".")
                         .arg(tokens[i + k]));
        }
        if (v[0] < 1 || v[0] > rowCount || v[1] > rowCount)
            fail(QStringLiteral("O registro de alterações (CHANGE_LOG) se refere a uma linha inexistente."));
        log.push_back({v[0], v[1], v[2]});
    }
    return log;
}

struct Record {
    int firstRow;
    bool live = true;
    RawRecord values;
};

void apply(RawRecord& values, const Row& row)
{
    for (const auto& [field, value] : row.values)
        values[field] = value;
}

// Rows the change log does not name stand as they are (unless marked deleted). Then the log is
// applied in order: an insertion or an original row makes a record, a modification lays its
// attributes over the record of the row it changes, a deletion ends that record.
std::optional<RawRecord> resolve(const std::vector<Row>& rows, const std::vector<Triple>& log)
{
    const int n = int(rows.size());
    std::vector<bool> logged(n + 1, false);
    for (const Triple& t : log)
        logged[t.row] = true;

    std::vector<Record> records;
    std::vector<int> recordOfRow(n + 1, -1);
    auto newRecord = [&](int r) {
        Record rec{r, true, {}};
        apply(rec.values, rows[r - 1]);
        records.push_back(std::move(rec));
        recordOfRow[r] = int(records.size()) - 1;
    };

    for (int r = 1; r <= n; ++r)
        if (!logged[r] && !(rows[r - 1].state & kStateDeleted))
            newRecord(r);

    for (const Triple& t : log) {
        if (t.state & kStateDeleted) {
            const int target = recordOfRow[t.changes ? t.changes : t.row];
            if (target >= 0)
                records[target].live = false;
            recordOfRow[t.row] = target;
        } else if ((t.state & kStateModified) && t.changes) {
            const int target = recordOfRow[t.changes];
            if (target >= 0 && records[target].live) {
                apply(records[target].values, rows[t.row - 1]);
                recordOfRow[t.row] = target;
            }
        } else if (t.state & (kStateInserted | kStateOriginal | kStateModified) || t.state == 0) {
            newRecord(t.row);
        }
    }

    const Record* first = nullptr;
    for (const Record& rec : records)
        if (rec.live && (!first || rec.firstRow < first->firstRow))
            first = &rec;
    if (!first)
        return std::nullopt;
    return first->values;
}

} // namespace

std::optional<RawRecord> readPacket(const QByteArray& bytes)
{
    QXmlStreamReader xml;
    feed(xml, bytes);

    auto xmlError = [&xml]() {
        fail(QStringLiteral("O conteúdo não é XML válido (linha %1, coluna %2).")
                 .arg(xml.lineNumber())
                 .arg(xml.columnNumber()));
    };

    if (!xml.readNextStartElement()) {
        if (xml.hasError())
            xmlError();
        fail(QStringLiteral("O arquivo está vazio."));
    }
    if (xml.name() != QLatin1String("DATAPACKET"))
        fail(QStringLiteral("O arquivo não é um pacote de dados (DATAPACKET)."));

    bool metadata = false, rowdata = false;
    QString changeLog;
    std::vector<Row> rows;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("METADATA")) {
            metadata = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("PARAMS"))
                    changeLog = xml.attributes().value(QLatin1String("CHANGE_LOG")).toString();
                xml.skipCurrentElement();
            }
        } else if (xml.name() == QLatin1String("ROWDATA")) {
            rowdata = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("ROW"))
                    rows.push_back(readRow(xml.attributes()));
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // The rest of the document must be well-formed as well.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        xmlError();
    if (!metadata || !rowdata)
        fail(QStringLiteral("O pacote de dados não tem as partes METADATA e ROWDATA."));

    return resolve(rows, parseChangeLog(changeLog, int(rows.size())));
}

} // namespace ParameterFileFormat
