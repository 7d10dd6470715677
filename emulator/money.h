// The money of a sale: every value in integer cents (inputs with more decimals in 1/10000),
// one rounding policy, one calculator per tax group and the apportionment of a discount or
// increase on the subtotal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace satemu {

// A content error of a sale or cancellation: why, and the four-digit rejection code.
struct Refused {
    std::string why;
    std::string code;
};
// The device's code for a content error that has no more specific one.
extern const char* const kGenericRejection;
[[noreturn]] void refuse(const std::string& why, const char* code = nullptr);

// Half up, except the item value under rule "T", which truncates.
enum class Rounding { HalfUp, Truncate };

// a * b / d rounded as asked, for a, b >= 0 and d > 0, exact whatever the size of a * b.
// Refuses results above the largest amount the device accepts.
int64_t mulDiv(int64_t a, int64_t b, int64_t d, Rounding r = Rounding::HalfUp);

// Amounts above this many cents are refused: sums of them stay far from overflowing.
constexpr int64_t kMaxCents = 10000000000000LL;

// A value of 1/10000 (as parsed) in cents, half up.
int64_t toCents(int64_t tenThousandths);

enum class IcmsKind { None, Icms00, Icms40, IcmsSn102, IcmsSn900 };
enum class ContributionKind { Aliq, Qtde, NT, SN, Outr };

struct Contribution {  // PIS or COFINS of one item
    ContributionKind kind = ContributionKind::NT;
    int64_t baseCents = 0;        // vBC (by rate)
    int64_t rate = 0;             // pPIS / pCOFINS, 1/10000 (0.0165 = 165)
    bool byQuantity = false;      // Outr: qBCProd x vAliqProd instead of vBC x rate
    int64_t quantity = 0;         // qBCProd, 1/10000
    int64_t amountPerUnit = 0;    // vAliqProd, 1/10000
};

struct Issqn {  // the service tax group of an item
    int64_t deductionCents = 0;   // vDeducISSQN
    int64_t rate = 0;             // vAliq, percent in 1/10000 (5.00 = 50000)
};

struct ItemInput {
    int64_t quantity = 0;         // qCom, 1/10000
    int64_t unitPrice = 0;        // vUnCom, 1/10000
    Rounding rule = Rounding::HalfUp;  // indRegra A or T
    int64_t discountCents = 0;    // vDesc
    int64_t otherCents = 0;       // vOutro
    IcmsKind icms = IcmsKind::Icms40;
    int64_t icmsRate = 0;         // pICMS, percent in 1/10000 (18.00 = 180000)
    std::optional<Issqn> issqn;   // a service item, instead of ICMS
    Contribution pis, cofins;
};

struct SaleInput {
    std::vector<ItemInput> items;
    int64_t subtotalDiscountCents = 0;  // vDescSubtot
    int64_t subtotalIncreaseCents = 0;  // vAcresSubtot
    bool serviceItemsShare = false;     // indRatISSQN "S": services take their share of both
    std::vector<int64_t> paymentsCents;
};

struct ItemMoney {
    int64_t vProd = 0, vDesc = 0, vOutro = 0, vItem = 0, vRatDesc = 0, vRatAcr = 0;
    int64_t vICMS = 0;
    int64_t vBCISSQN = 0, vISSQN = 0;
    int64_t vPIS = 0, vCOFINS = 0;
};

struct SaleMoney {
    std::vector<ItemMoney> items;
    // Goods (items with ICMS).
    int64_t vICMS = 0, vProd = 0, vDesc = 0, vOutro = 0, vPIS = 0, vCOFINS = 0;
    // Services (items with ISSQN).
    bool hasServices = false;
    int64_t vBCISSQN = 0, vISS = 0, vPISServ = 0, vCOFINSServ = 0;
    int64_t vCFe = 0, paid = 0, change = 0;
};

// Every value the device computes; refuses what cannot be a sale (a discount over the value,
// payments short of the total, amounts out of range).
SaleMoney computeSale(const SaleInput& sale);

// The calculators of each tax group.
int64_t itemValue(const ItemInput& item);  // vProd by the item's rule
int64_t icmsValue(const ItemInput& item, int64_t baseCents);
int64_t issqnValue(const Issqn& tax, int64_t baseCents);
int64_t contributionValue(const Contribution& c);

}  // namespace satemu
