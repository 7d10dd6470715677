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
