/*
 * Puts an operation's inputs into the parameter record, one store.edit per operation, and
 * translates between a UF's position in kUfTable, its letters and its IBGE code. The edits reach
 * only the in-memory record; the file waits for saveIfNeeded.
 */
#include "store/StoredSettings.h"

#include "store/UfTable.h"

void storeActivation(ParameterStore& store, const QString& cnpj, int ufPosition)
{
    store.edit([&] {
        store.setStringValue(ParameterField::CNPJContribuinte, cnpj);
        store.setIntValue(ParameterField::uf, ufPosition);
    });
}

void storeAssociation(ParameterStore& store, const QString& cnpjSoftwareHouse, const QString& signature)
{
    store.edit([&] {
        store.setStringValue(ParameterField::Assinatura, signature);
        store.setStringValue(ParameterField::CNPJSH, cnpjSoftwareHouse);
    });
}

int ufCode(int position)
{
    // A position outside 0 to 26, negative ones included, makes at() throw std::out_of_range;
    // position 25 holds "35" and gives 35.
    return QByteArray(kUfTable.at(size_t(position)).ibgeCode).toInt();
}

QString ufLetters(int position)
{
    return QString::fromLatin1(kUfTable.at(size_t(position)).letters);
}

std::optional<int> ufPosition(const QString& typed)
{
    // Letters and codes share one scan: " sp " becomes "SP" and "35" stays as it is, both giving
    // 25.
    const QByteArray text = typed.trimmed().toUpper().toLatin1();
    for (size_t i = 0; i < kUfTable.size(); ++i)
        if (text == kUfTable[i].letters || text == kUfTable[i].ibgeCode)
            return int(i);
    return std::nullopt;
}

void storeNetwork(ParameterStore& store, const NetworkChoice& choice)
{
    store.edit([&] {
        if (choice.tipoInter)
            store.setStringValue(ParameterField::tipoInter, *choice.tipoInter);
        if (choice.seg)
            store.setStringValue(ParameterField::seg, *choice.seg);
        if (choice.tipoLan)
            store.setStringValue(ParameterField::tipoLan, *choice.tipoLan);
        if (choice.proxy)
            store.setIntValue(ParameterField::proxy, *choice.proxy);
        // Applied last, so an entry here overrides a list choice made above for the same field.
        for (const auto& [field, text] : choice.texts)
            store.setStringValue(field, text);
    });
}

static_assert(kUfCount == int(kUfTable.size()));
