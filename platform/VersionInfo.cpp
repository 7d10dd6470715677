#include "VersionInfo.h"

#include "SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <elf.h>

SystemError SystemError::fromErrno(int error)
{
    return SystemError(std::strerror(error));
}

namespace {

constexpr char kOwner[] = "VERSIONINFO";

template <typename T>
bool readAt(const QByteArray& data, quint64 offset, T& out)
{
    if (offset > quint64(data.size()) || quint64(data.size()) - offset < sizeof(T))
        return false;
    std::memcpy(&out, data.constData() + offset, sizeof(T));
    return true;
}

// The descriptors of every VERSIONINFO note in the note section [offset, offset + size).
void collectNotes(const QByteArray& data, quint64 offset, quint64 size, QList<QByteArray>& out)
{
    const quint64 end = offset + size;
    if (end > quint64(data.size()) || end < offset)
        return;
    auto align4 = [](quint64 v) { return (v + 3) & ~quint64(3); };
    quint64 at = offset;
    while (at + 12 <= end) {
        quint32 namesz = 0, descsz = 0, type = 0;
        readAt(data, at, namesz);
        readAt(data, at + 4, descsz);
        readAt(data, at + 8, type);
        const quint64 nameAt = at + 12;
        const quint64 descAt = nameAt + align4(namesz);
        const quint64 next = descAt + align4(descsz);
        if (next > end || next <= at)
            return;
        if (namesz == sizeof(kOwner) && std::memcmp(data.constData() + nameAt, kOwner, namesz) == 0)
            out.append(data.mid(qsizetype(descAt), qsizetype(descsz)));
        at = next;
    }
}

template <typename Ehdr, typename Shdr>
QList<QByteArray> versionNotes(const QByteArray& data)
{
    QList<QByteArray> notes;
    Ehdr eh{};
    if (!readAt(data, 0, eh) || eh.e_shentsize != sizeof(Shdr))
        return notes;
    for (quint64 i = 0; i < eh.e_shnum; ++i) {
        Shdr sh{};
        if (!readAt(data, quint64(eh.e_shoff) + i * sizeof(Shdr), sh))
            break;
        if (sh.sh_type == SHT_NOTE)
            collectNotes(data, sh.sh_offset, sh.sh_size, notes);
    }
    return notes;
}

void parseNote(const QByteArray& desc, VersionResource& res)
{
    for (const QByteArray& entry : desc.split('\0')) {
        const qsizetype eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(entry.left(eq));
        const QString value = QString::fromUtf8(entry.mid(eq + 1));
        if (key == QLatin1String("Translation")) {
            bool ok = false;
            const uint both = value.toUInt(&ok, 16);
            if (ok && value.size() == 8) {
                res.language = quint16(both >> 16);
                res.codePage = quint16(both & 0xFFFF);
            }
        } else {
            res.strings.append({key, value});
        }
    }
}

} // namespace

std::optional<QString> VersionResource::query(const QString& path) const
{
    for (const auto& [key, value] : strings)
        if (key.compare(path, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

VersionResource readVersionResource(const QString& fileName)
{
    std::FILE* file = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!file)
        throw SystemError::fromErrno(errno);
    QByteArray data;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data.append(chunk, qsizetype(got));
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        throw SystemError::fromErrno(error);
    VersionResource res;
    if (data.size() < EI_NIDENT || std::memcmp(data.constData(), ELFMAG, SELFMAG) != 0)
        return res;
    const QList<QByteArray> notes = data[EI_CLASS] == ELFCLASS64
        ? versionNotes<Elf64_Ehdr, Elf64_Shdr>(data)
        : versionNotes<Elf32_Ehdr, Elf32_Shdr>(data);
    if (!notes.isEmpty())
        parseNote(notes.first(), res);
    return res;
}

QString GetEXEVersionData(const QString& fileName)
{
    const VersionResource res = readVersionResource(fileName);
    const QString translation = QString::asprintf("%.4x%.4x", res.language, res.codePage);
    return res.query(QStringLiteral("StringFileInfo\\%1\\FileVersion").arg(translation)).value_or(QString());
}
