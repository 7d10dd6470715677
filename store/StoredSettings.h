#pragma once

#include "store/ParameterStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What an operation keeps in the parameter store before it asks the device, whatever the device
// answers: the same for a page and a command, each an edit of the one record, committed.

// The activation: the taxpayer's CNPJ and the position of the UF in kUfTable.
void storeActivation(ParameterStore& store, const QString& cnpj, int ufPosition);
// The association: the software house's CNPJ and the signature sent.
void storeAssociation(ParameterStore& store, const QString& cnpjSoftwareHouse, const QString& signature);

// The IBGE code the device takes for the UF at `position` in kUfTable (0 to 26).
int ufCode(int position);
inline constexpr int kUfCount = 27;
// The letters of the UF at `position` ("SP").
QString ufLetters(int position);
// The position in kUfTable of a UF given by its letters ("SP", any case) or its code ("35").
std::optional<int> ufPosition(const QString& typed);

// The network settings' stored values, by the position the page's lists show them in.
inline const QStringList kInterfaceTypeValues = {QStringLiteral("ETHE")};
inline const QStringList kWifiSecurityValues = {QStringLiteral("NONE"), QStringLiteral("WEP"), QStringLiteral("WPA-PERS"),
                                       QStringLiteral("WPA PROF")};
inline const QStringList kLanTypeValues = {QStringLiteral("DHCP"), QStringLiteral("IPFIX")};
inline constexpr int kProxyModes = 3; // 0 none, 1 with settings, 2 transparent

// A change of the network settings: a list left out keeps its stored value (so a stored "WIFI"
// or "PPPoE" survives), every text given is stored as given (the store cuts it to its width).
struct NetworkChoice {
    std::optional<QString> tipoInter; // one of kInterfaceTypeValues
    std::optional<QString> seg;       // one of kWifiSecurityValues
    std::optional<QString> tipoLan;   // one of kLanTypeValues
    std::optional<int> proxy;         // 0 to kProxyModes - 1
    QList<std::pair<ParameterField, QString>> texts;
};
void storeNetwork(ParameterStore& store, const NetworkChoice& choice);
