// The sale and the cancellation as the point of sale sends them, read into a model: texts
// the device copies, and the values its calculator takes.
#pragma once

#include "money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satemu {

struct SaleItemText {
    std::string number;  // nItem
    std::string cProd, cEAN, xProd, NCM, CEST, CFOP, uCom, qCom, vUnCom, indRegra;
    bool hasDiscount = false, hasOther = false;
    std::optional<std::string> vItem12741;
    // ICMS: the group name and its texts as sent.
    std::string icmsGroup, orig, cst, csosn, pICMS;
    // ISSQN: texts as sent.
    std::string vAliq, cMunFG, cListServ, cServTribMun, cNatOp, indIncFisc;
    // PIS and COFINS: group names and texts as sent.
    struct Contribution {
        std::string group, cst, vBC, rate, qBCProd, vAliqProd;
    } pis, cofins;
};

struct Payment {
    std::string cMP, cAdmC;
};

struct Sale {
    std::string versaoDadosEnt;
    std::string softwareHouseCnpj, signAC, numeroCaixa;
    std::string emitterCnpj, ie, im, cRegTribISSQN, indRatISSQN;
    std::string destCnpj, destCpf, destName;
    bool hasDest = false;
    std::vector<SaleItemText> items;
    std::vector<Payment> payments;
    bool hasSubtotalAdjustment = false;
    std::optional<std::string> vCFeLei12741;
    std::optional<std::string> infCpl;
    SaleInput money;  // what the calculator takes
};

struct Cancellation {
    std::string chCanc;
    std::string softwareHouseCnpj, signAC, numeroCaixa;
};

constexpr size_t kMaxSaleBytes = 1500 * 1024;

// Both refuse (see money.h) what is not a valid document of the standard.
Sale parseSale(std::string_view bytes);
Cancellation parseCancellation(std::string_view bytes);

}  // namespace satemu
