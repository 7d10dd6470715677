/*
 * Finds where an answer keeps its messages, since an optional extra code in field 2 shifts the
 * later fields by one. codeAndMessage() throws on a missing field, while sefazMessage() checks the
 * count first and returns nothing.
 */
#include "device/AnswerFields.h"

#include "device/Text.h"

AnswerFields::MissingField::MissingField(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

bool AnswerFields::hasExtraCode(ExtraCodeForm form) const
{
    if (items.size() < 3)
        return false;
    const QByteArray& field = items.at(2);
    // Characters as shown: a multi-byte character counts once.
    if (form == ExtraCodeForm::FourCharacters)
        return fromUtf8(field).size() == 4;
    // Bytes suffice here, as only ASCII digits can pass.
    if (field.size() != 4)
        return false;
    for (const char c : field)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QString codeAndMessage(const AnswerFields& fields)
{
    return fromUtf8(fields[1] + ": " + fields[fields.messageIndex()]);
}

std::optional<SefazMessage> sefazMessage(const AnswerFields& fields)
{
    if (fields.count() < 2)
        return std::nullopt;
    // With 06000 and 0000 in fields 1 and 2, the code is field 4 and its text field 5; without the
    // extra code, 3 and 4.
    const bool family130 = fields.items.at(1).startsWith("130");
    // After a four-digit extra code a message would otherwise be read as the code.
    const int codeField = family130 || fields.hasExtraCode() ? 4 : 3;
    if (fields.count() <= codeField || fields.items.at(codeField).isEmpty())
        return std::nullopt;
    return SefazMessage{fields.items.at(codeField),
                        fields.count() > codeField + 1 ? fields.items.at(codeField + 1) : QByteArray()};
}
