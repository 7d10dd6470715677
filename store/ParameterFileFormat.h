#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The fields of the parameter store and the fixed pieces of Parametros.xml and ConfRede.xml.
namespace ParameterFileFormat {

enum class FieldKind {
    Ansi,    // 8-bit text in the system code page, cut to its width
    Integer, // 32-bit integer
    Memo,    // 8-bit memo text
    Wide,    // 16-bit text, cut to its width
};

struct FieldDef {
    const char* name;
    FieldKind kind;
    int width;     // characters (for Memo, the declared blob size)
    bool password; // kept in the file only in protected form
};

// The fields in file order: kFields[int(ParameterField::x)] is field x.
inline constexpr auto kFields = std::to_array<FieldDef>({
#define PARAMETER_FIELD(name, kind, width, password) {#name, FieldKind::kind, width, password},
#include "store/ParameterFields.def"
#undef PARAMETER_FIELD
});
inline constexpr int kFieldCount = int(kFields.size());

// The field list of the data packet. `passwordWidth` is the WIDTH declared for the three
// password fields (64 in the default file).
QByteArray fieldDeclarations(int passwordWidth);

// Pieces 1 and 3 of Parametros.xml, around the field list.
QByteArray packetHead();
QByteArray metadataTail();
// Piece 7, before the final CR LF.
QByteArray packetTail();

// The exact bytes createMissingConfigFiles writes.
QByteArray defaultParameterFile();
QByteArray defaultConfRede();

// A value as XML attribute text in an ASCII file: "&", "<", ">" and the double quote as
// entities; tab, line feed, carriage return and every character outside ASCII as numeric
// character references, so that reading gives back exactly the value.
QByteArray escapeAttribute(const QString& value);

} // namespace ParameterFileFormat

#include <optional>

namespace ParameterFileFormat {

// The values of one record, by field position; an empty optional is a field without value.
using RawRecord = std::array<std::optional<QString>, kFieldCount>;

// Reads a data packet and resolves its change log into the first live record (nothing when the
// packet holds none). The values are the attribute texts as found. Throws StoreReadError when
// the bytes are not such a data packet.
std::optional<RawRecord> readPacket(const QByteArray& bytes);

// Position in kFields of the field a file names, compared without regard to case as files have
// always been read; -1 when there is none. Only for reading files: the program names a field by
// its `ParameterField`.
int fieldIndex(QStringView name);

} // namespace ParameterFileFormat
