#include "store/ParameterStore.h"

#include "store/ParameterFileFormat.h"
#include "platform/WholeFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/PasswordVault.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <string>

using namespace ParameterFileFormat;

namespace {

// Characters an XML 1.0 file cannot carry, even as references: stored as "?" so the file the
// store writes can always be read again.
bool xmlAllowed(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (xmlAllowed(c))
            out.append(QString::fromUcs4(&c, 1));
        else
            out.append(QLatin1Char('?'));
    }
    return out;
}

bool parseDecimal(const QString& text, int& value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

// The value a field holds when `text` is put into it: 8-bit text goes through the code page
// and is cut to the width; 16-bit text is cut to the width without splitting a pair.
QString fieldText(const FieldDef& f, const QString& text)
{
    switch (f.kind) {
    case FieldKind::Ansi:
        return xmlSafe(AnsiCodePage::decode(AnsiCodePage::encode(text))).left(f.width);
    case FieldKind::Memo:
        return xmlSafe(AnsiCodePage::decode(AnsiCodePage::encode(text)));
    case FieldKind::Wide: {
        QString cut = text.left(f.width);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
        return xmlSafe(cut);
    }
    case FieldKind::Integer:
        break;
    }
    return text;
}

using Record = RawRecord;

// Position of the field in the record; a value outside the list is a programming error.
int position(ParameterField field)
{
    const int i = int(field);
    if (i < 0 || i >= kFieldCount)
        throw std::out_of_range("Campo " + std::to_string(i) + " não existe.");
    return i;
}

} // namespace

struct ParameterStore::Impl {
    QString path;
    PasswordVault& vault;

    bool active = false;
    bool hasRecord = false;
    bool editing = false;
    bool committed = false;
    Record record;
    Record buffer;
    // The fields this process set since it last wrote the file: only these go over what another
    // process (the window, a command) wrote there meanwhile.
    std::array<bool, kFieldCount> changed{};
    std::array<bool, kFieldCount> changedInEdit{};
    // The file's bytes as last read or written, to see whether another process replaced it.
    std::optional<QByteArray> fileAsRead;

    // For each password read from a protected form: that form and the clear text it gave, so an
    // unchanged password is written back as it was (even one this user's key cannot open).
    std::array<std::optional<QString>, kFieldCount> protectedAsRead;
    std::array<QString, kFieldCount> clearAsRead;

    Impl(QString p, PasswordVault& v) : path(std::move(p)), vault(v) {}

    void requireActive() const
    {
        if (!active)
            throw std::logic_error("Operação não permitida: o conjunto de parâmetros está fechado.");
    }

    const Record& current() const { return editing ? buffer : record; }

    Record& editable()
    {
        requireActive();
        if (!editing)
            throw std::logic_error("O conjunto de parâmetros não está em modo de edição.");
        return buffer;
    }

    // Reads the file again when another process replaced it, keeping this process's own
    // changes over it. Throws StoreReadError when it cannot be read.
    void refresh()
    {
        QFile file(path);
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly))
            throw StoreReadError(QStringLiteral("O arquivo não pôde ser aberto (%1).").arg(file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw StoreReadError(QStringLiteral("O arquivo não pôde ser lido (%1).").arg(file.errorString()).toStdString());
        if (fileAsRead && *fileAsRead == bytes)
            return;
        const std::optional<RawRecord> raw = readPacket(bytes);
        fileAsRead = bytes;
        const Record mine = record;
        const auto mineProtected = protectedAsRead;
        const auto mineClear = clearAsRead;
        if (raw) {
            for (int i = 0; i < kFieldCount; ++i)
                protectedAsRead[i].reset();
            load(*raw);
            hasRecord = true;
        }
        for (int i = 0; i < kFieldCount; ++i) {
            if (!changed[i])
                continue;
            record[i] = mine[i];
            protectedAsRead[i] = mineProtected[i];
            clearAsRead[i] = mineClear[i];
        }
    }

    void load(const Record& raw)
    {
        for (int i = 0; i < kFieldCount; ++i) {
            const FieldDef& f = kFields[i];
            const std::optional<QString>& value = raw[i];
            if (!value) {
                record[i].reset();
                continue;
            }
            if (f.kind == FieldKind::Integer) {
                int n = 0;
                if (parseDecimal(value->trimmed(), n))
                    record[i] = QString::number(n);
                else
                    record[i].reset();
                continue;
            }
            if (f.password && vault.isProtected(*value)) {
                const QString clear = fieldText(f, vault.open(*value).value_or(QString()));
                protectedAsRead[i] = *value;
                clearAsRead[i] = clear;
                record[i] = clear;
                continue;
            }
            record[i] = fieldText(f, *value);
        }
    }

    QByteArray serialize(bool& passwordsLeftOut)
    {
        QByteArray out = packetHead() + fieldDeclarations(vault.protectedLength(64));
        if (!hasRecord)
            return out + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + packetTail() + "\r\n";
        out += metadataTail();
        out += "<ROW RowState=\"4\"";
        for (int i = 0; i < kFieldCount; ++i) {
            const FieldDef& f = kFields[i];
            const std::optional<QString>& value = record[i];
            if (!value)
                continue;
            QString text = *value;
            if (f.password) {
                if (protectedAsRead[i] && *value == clearAsRead[i]) {
                    text = *protectedAsRead[i];
                } else if (!value->isEmpty()) {
                    const std::optional<QString> sealed = vault.protect(*value);
                    if (!sealed) {
                        // Never in clear: the password is left out of the file.
                        passwordsLeftOut = true;
                        continue;
                    }
                    text = *sealed;
                }
            }
            out += ' ';
            out += f.name;
            out += "=\"";
            out += escapeAttribute(text);
            out += '"';
        }
        return out + "/>" + packetTail() + "\r\n";
    }
};

ParameterStore::ParameterStore(QString filePath, PasswordVault& vault)
    : d(new Impl(std::move(filePath), vault))
{
}

ParameterStore::~ParameterStore()
{
    delete d;
}

void ParameterStore::open()
{
    if (d->active) {
        // Another process may have stored values meanwhile; an edit under way keeps its record.
        if (!d->editing)
            d->refresh();
        return;
    }
    QFile file(d->path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw StoreReadError(QStringLiteral("O arquivo não pôde ser aberto (%1).").arg(file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw StoreReadError(QStringLiteral("O arquivo não pôde ser lido (%1).").arg(file.errorString()).toStdString());
        const std::optional<RawRecord> raw = readPacket(bytes);
        d->hasRecord = raw.has_value();
        if (raw)
            d->load(*raw);
        d->fileAsRead = bytes;
    }
    d->active = true;
}

bool ParameterStore::isOpen() const
{
    return d->active;
}

void ParameterStore::toFirstRecord()
{
    d->requireActive();
}

void ParameterStore::beginEdit()
{
    d->requireActive();
    if (d->editing)
        return;
    d->hasRecord = true;
    d->buffer = d->record;
    d->changedInEdit = {};
    d->editing = true;
}

void ParameterStore::commitEdit()
{
    d->requireActive();
    if (!d->editing)
        return;
    d->record = d->buffer;
    for (int i = 0; i < kFieldCount; ++i)
        d->changed[i] = d->changed[i] || d->changedInEdit[i];
    d->editing = false;
    d->committed = true;
}

void ParameterStore::edit(const std::function<void()>& change)
{
    open();
    toFirstRecord();
    beginEdit();
    change();
    commitEdit();
}

QLatin1StringView fieldName(ParameterField field)
{
    return QLatin1StringView(kFields[size_t(position(field))].name);
}

QString ParameterStore::stringValue(ParameterField field) const
{
    d->requireActive();
    return d->current()[position(field)].value_or(QString());
}

int ParameterStore::intValue(ParameterField field) const
{
    d->requireActive();
    const int i = position(field);
    const std::optional<QString>& value = d->current()[i];
    if (kFields[i].kind == FieldKind::Integer)
        return value ? value->toInt() : 0;
    int n = 0;
    if (!parseDecimal(value.value_or(QString()), n))
        throw std::invalid_argument("\"" + value.value_or(QString()).toStdString()
                                    + "\" não é um valor inteiro válido.");
    return n;
}

std::optional<int> ParameterStore::optionalIntValue(ParameterField field) const
{
    try {
        return intValue(field);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

void ParameterStore::setStringValue(ParameterField field, const QString& value)
{
    Record& rec = d->editable();
    const int i = position(field);
    d->changedInEdit[i] = true;
    const FieldDef& f = kFields[i];
    if (f.kind == FieldKind::Integer) {
        if (value.isEmpty()) {
            rec[i].reset();
            return;
        }
        int n = 0;
        if (!parseDecimal(value, n))
            throw std::invalid_argument("\"" + value.toStdString() + "\" não é um valor inteiro válido.");
        rec[i] = QString::number(n);
        return;
    }
    rec[i] = fieldText(f, value);
}

void ParameterStore::setIntValue(ParameterField field, int value)
{
    Record& rec = d->editable();
    const int i = position(field);
    d->changedInEdit[i] = true;
    rec[i] = kFields[i].kind == FieldKind::Integer ? QString::number(value)
                                                   : fieldText(kFields[i], QString::number(value));
}

bool ParameterStore::hasRecord() const
{
    return d->hasRecord;
}

QStringList ParameterStore::saveIfNeeded()
{
    if (!d->active)
        return {};
    if (!d->committed && QFileInfo::exists(d->path))
        return {};
    // Written whole, over what the file holds now: what another process stored in the fields
    // this one did not set stays.
    if (d->committed) {
        try {
            d->refresh();
        } catch (const StoreReadError&) {
            // A file that cannot be read is replaced by this process's record, as before.
        }
    }

    bool passwordsLeftOut = false;
    const QByteArray bytes = d->serialize(passwordsLeftOut);

    QString reason;
    if (!writeWholeFile(d->path, bytes, &reason)) {
        return {QStringLiteral("Não foi possível gravar o arquivo de configuração \"Parametros.xml\"! "
                               "As configurações alteradas nesta execução não foram salvas.\n%1")
                    .arg(reason)};
    }
    d->committed = false;
    d->changed = {};
    d->fileAsRead = bytes;
    if (passwordsLeftOut)
        return {QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário.")};
    return {};
}
