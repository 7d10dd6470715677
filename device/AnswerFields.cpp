#include "AnswerFields.h"

#include "Text.h"

AnswerFields::MissingField::MissingField(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

QString mensagemComum(const AnswerFields& campos)
{
    return fromUtf8(campos[1] + ": " + campos[campos.hasExtraCode() ? 3 : 2]);
}

std::optional<SefazMessage> sefazMessage(const AnswerFields& campos)
{
    if (campos.count() < 2)
        return std::nullopt;
    const bool family130 = campos.items.at(1).startsWith("130");
    // After a four-digit extra code a message would otherwise be read as the code.
    const int codeField = family130 || campos.hasExtraCode() ? 4 : 3;
    if (campos.count() <= codeField || campos.items.at(codeField).isEmpty())
        return std::nullopt;
    return SefazMessage{campos.items.at(codeField),
                        campos.count() > codeField + 1 ? campos.items.at(codeField + 1) : QByteArray()};
}
