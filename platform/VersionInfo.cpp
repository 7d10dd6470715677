/*
 * Finds the version entries of an ELF file by reading its headers and note sections, and answers
 * lookups in them. readVersionResource checks the identification bytes and picks the 32- or 64-bit
 * layout, versionNotes walks the section table, collectNotes cuts a note section into descriptors,
 * and parseNote splits a descriptor into keys and values. Failed system calls throw SystemError,
 * while a file that is cut short or not ELF yields an empty result. fileVersion needs the
 * translation first, since it is part of the key it then looks up.
 */
#include "platform/VersionInfo.h"

#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <memory>
#include <optional>

SystemError SystemError::fromErrno(int error)
{
    return SystemError(std::strerror(error));
}

namespace {

constexpr char kOwner[] = "VERSIONINFO";

template <typename T>
bool readAt(const QByteArray& data, quint64 offset, T& out)
{
    // Compared by subtraction, because offset + sizeof(T) could wrap for an offset near the 64-bit
    // limit.
    if (offset > quint64(data.size()) || quint64(data.size()) - offset < sizeof(T))
        return false;
    std::memcpy(&out, data.constData() + offset, sizeof(T));
    return true;
}

// The descriptors of every VERSIONINFO note in the note section [offset, offset + size).
void collectNotes(const QByteArray& data, quint64 offset, quint64 size, QList<QByteArray>& out)
{
    const quint64 end = offset + size;
    // The second test catches a sum that wrapped past 64 bits.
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
        // Name and descriptor are each padded to 4 bytes, but the stored sizes leave the padding
        // out. With at = 0, namesz = 12 and descsz = 5, the descriptor starts at 24 and the next
        // note at 32.
        const quint64 descAt = nameAt + align4(namesz);
        const quint64 next = descAt + align4(descsz);
        // The 32-bit sizes are added in 64 bits, so one too large for the section lands beyond end
        // instead of wrapping back. The walk stops there and keeps the notes already collected.
        if (next > end || next <= at)
            return;
        // sizeof counts the closing zero, so namesz must be 12 and the zero is compared too.
        if (namesz == sizeof(kOwner) && std::memcmp(data.constData() + nameAt, kOwner, namesz) == 0)
            out.append(data.mid(qsizetype(descAt), qsizetype(descsz)));
        at = next;
    }
}

// Reads pieces of an open file: only the headers and the note sections are read, never the whole
// file (a build with debug information is tens of megabytes, and this runs at start-up).
class PieceReader {
public:
    explicit PieceReader(std::FILE* file) : file_(file)
    {
        if (std::fseek(file_, 0, SEEK_END) != 0 || (size_ = std::ftell(file_)) < 0)
            throw SystemError::fromErrno(errno);
    }

    // The bytes [offset, offset + size), or nothing when the file holds fewer.
    std::optional<QByteArray> read(quint64 offset, quint64 size)
    {
        const quint64 fileSize = quint64(size_);
        // Checked before the buffer is made: sizes come from the file's own headers, and a corrupt
        // one must not cause a huge allocation.
        if (offset > fileSize || fileSize - offset < size)
            return std::nullopt;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size == 0)
            return data;
        if (std::fseek(file_, long(offset), SEEK_SET) != 0)
            throw SystemError::fromErrno(errno);
        if (std::fread(data.data(), 1, std::size_t(size), file_) != std::size_t(size)) {
            if (std::ferror(file_))
                throw SystemError::fromErrno(errno);
            return std::nullopt;
        }
        return data;
    }

    quint64 size() const { return quint64(size_); }

private:
    // Borrowed: the caller closes it, and must keep it open while this reader is in use.
    std::FILE* file_;
    long size_ = 0;
};

template <typename Ehdr, typename Shdr>
QList<QByteArray> versionNotes(PieceReader& file)
{
    QList<QByteArray> notes;
    Ehdr eh{};
    const std::optional<QByteArray> header = file.read(0, sizeof(Ehdr));
    if (!header || !readAt(*header, 0, eh) || eh.e_shentsize != sizeof(Shdr))
        return notes;
    const std::optional<QByteArray> table = file.read(eh.e_shoff, quint64(eh.e_shnum) * sizeof(Shdr));
    if (!table)
        return notes;
    for (quint64 i = 0; i < eh.e_shnum; ++i) {
        Shdr sh{};
        if (!readAt(*table, i * sizeof(Shdr), sh))
            break;
        if (sh.sh_type != SHT_NOTE)
            continue;
        if (const std::optional<QByteArray> section = file.read(sh.sh_offset, sh.sh_size))
            collectNotes(*section, 0, quint64(section->size()), notes);
    }
    return notes;
}

void parseNote(const QByteArray& desc, VersionResource& res)
{
    for (const QByteArray& entry : desc.split('\0')) {
        const qsizetype eq = entry.indexOf('=');
        // Drops the empty piece after a closing zero and entries without a key. The split is at
        // the first '=', so a value may contain more of them.
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(entry.left(eq));
        const QString value = QString::fromUtf8(entry.mid(eq + 1));
        if (key == QLatin1String("Translation")) {
            bool ok = false;
            const uint both = value.toUInt(&ok, 16);
            // Both halves must be there: 12345678 gives language 0x1234 and code page 0x5678,
            // while a shorter or longer value leaves the fields as they were.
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
    // Set up before PieceReader, whose constructor and reads may throw, so the file is closed on
    // those paths too.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    PieceReader reader(file);
    VersionResource res;
    const std::optional<QByteArray> ident = reader.read(0, EI_NIDENT);
    if (!ident || std::memcmp(ident->constData(), ELFMAG, SELFMAG) != 0)
        return res;
    const QList<QByteArray> notes = (*ident)[EI_CLASS] == ELFCLASS64
        ? versionNotes<Elf64_Ehdr, Elf64_Shdr>(reader)
        : versionNotes<Elf32_Ehdr, Elf32_Shdr>(reader);
    if (!notes.isEmpty())
        parseNote(notes.first(), res);
    return res;
}

QString fileVersion(const QString& fileName)
{
    const VersionResource res = readVersionResource(fileName);
    // Zero-padded to four digits each: 0x0416 and 0x04B0 give 041604b0. The lower case does not
    // matter, because query ignores case.
    const QString translation = QString::asprintf("%.4x%.4x", res.language, res.codePage);
    return res.query(QStringLiteral("StringFileInfo\\%1\\FileVersion").arg(translation)).value_or(QString());
}
