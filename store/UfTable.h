#pragma once

#include <array>

// The 27 federative units, ordered by their letters. A position in this table is a position in
// the UF list of the activation page and the value stored in the parameter `uf`; `ibgeCode` is the
// IBGE code sent to the device.
struct UF {
    const char* ibgeCode;
    const char* letters;
};

inline constexpr std::array<UF, 27> kUfTable = {{
    {"12", "AC"}, {"27", "AL"}, {"13", "AM"}, {"16", "AP"}, {"29", "BA"}, {"23", "CE"},
    {"53", "DF"}, {"32", "ES"}, {"52", "GO"}, {"21", "MA"}, {"31", "MG"}, {"50", "MS"},
    {"51", "MT"}, {"15", "PA"}, {"25", "PB"}, {"26", "PE"}, {"22", "PI"}, {"41", "PR"},
    {"33", "RJ"}, {"24", "RN"}, {"11", "RO"}, {"14", "RR"}, {"43", "RS"}, {"42", "SC"},
    {"28", "SE"}, {"35", "SP"}, {"17", "TO"},
}};
