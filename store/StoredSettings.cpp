#include "StoredSettings.h"

#include "TabelaUF.h"

void storeActivation(ParameterStore& cds, const QString& cnpj, int ufPosition)
{
    cds.Open();
    cds.First();
    cds.Edit();
    cds.SetFieldAsString(Campo::CNPJContribuinte, cnpj);
    cds.SetFieldAsInteger(Campo::uf, ufPosition);
    cds.Post();
}

void storeAssociation(ParameterStore& cds, const QString& cnpjSoftwareHouse, const QString& assinatura)
{
    cds.Open();
    cds.First();
    cds.Edit();
    cds.SetFieldAsString(Campo::Assinatura, assinatura);
    cds.SetFieldAsString(Campo::CNPJSH, cnpjSoftwareHouse);
    cds.Post();
}

int ufCode(int position)
{
    return QByteArray(tabelaUF.at(size_t(position)).codigo).toInt();
}

QString ufLetters(int position)
{
    return QString::fromLatin1(tabelaUF.at(size_t(position)).sigla);
}

std::optional<int> ufPosition(const QString& typed)
{
    const QByteArray text = typed.trimmed().toUpper().toLatin1();
    for (size_t i = 0; i < tabelaUF.size(); ++i)
        if (text == tabelaUF[i].sigla || text == tabelaUF[i].codigo)
            return int(i);
    return std::nullopt;
}

void storeNetwork(ParameterStore& cds, const NetworkChoice& choice)
{
    cds.Open();
    cds.First();
    cds.Edit();
    if (choice.tipoInter)
        cds.SetFieldAsString(Campo::tipoInter, *choice.tipoInter);
    if (choice.seg)
        cds.SetFieldAsString(Campo::seg, *choice.seg);
    if (choice.tipoLan)
        cds.SetFieldAsString(Campo::tipoLan, *choice.tipoLan);
    if (choice.proxy)
        cds.SetFieldAsInteger(Campo::proxy, *choice.proxy);
    for (const auto& [field, text] : choice.texts)
        cds.SetFieldAsString(field, text);
    cds.Post();
}

static_assert(kUfCount == int(tabelaUF.size()));
