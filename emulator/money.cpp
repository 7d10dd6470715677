/*
 * Computes the amounts of a sale in integer cents, without floating point. A first pass over the
 * items gives their values and the subtotal; the subtotal's discount and increase are then shared
 * out, and a second pass taxes each item with its shares and adds it to the goods or the service
 * totals. Payments are compared last. Products and quotients go through one multiply-and-divide
 * routine, and bad input leaves by an exception, so no partial result is returned.
 */
#include "money.h"

#include "text.h"

namespace satemu {

const char* const kGenericRejection = "1999";

void refuse(const std::string& why, const char* code) { throw Refused{why, code ? code : kGenericRejection}; }

namespace {

// 128-bit product of two 64-bit values and its division by a 64-bit value, without relying
// on a 128-bit type (the 32-bit build has none).
struct U128 {
    uint64_t hi = 0, lo = 0;
};

U128 multiply(uint64_t a, uint64_t b) {
    const uint64_t aL = a & 0xFFFFFFFFu, aH = a >> 32, bL = b & 0xFFFFFFFFu, bH = b >> 32;
    const uint64_t ll = aL * bL, lh = aL * bH, hl = aH * bL, hh = aH * bH;
    // The middle column adds three values below 2^32, so it cannot overflow 64 bits; what exceeds
    // 32 bits is carried into the high half. For 2^32 times 2^32 only hh is 1, giving hi = 1 and
    // lo = 0.
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    U128 r;
    r.lo = (ll & 0xFFFFFFFFu) | (mid << 32);
    r.hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return r;
}

// Quotient and remainder of n / d; false when the quotient does not fit 64 bits.
bool divide(U128 n, uint64_t d, uint64_t& q, uint64_t& rem) {
    // The quotient needs more than 64 bits exactly when the high half reaches d; this also catches
    // d = 0.
    if (n.hi >= d) return false;
    // Long division in binary: the high half is already below d, so it serves as the first
    // remainder, and the low half is brought down bit by bit.
    uint64_t r = n.hi;
    q = 0;
    for (int i = 63; i >= 0; --i) {
        // The shift can push out the top bit. The true remainder is then above d, and the unsigned
        // subtraction wraps round to the right value.
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | ((n.lo >> i) & 1u);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1u;
        }
    }
    rem = r;
    return true;
}

}  // namespace

int64_t mulDiv(int64_t a, int64_t b, int64_t d, Rounding r) {
    if (a < 0 || b < 0 || d <= 0) refuse("valor negativo");
    uint64_t q = 0, rem = 0;
    if (!divide(multiply(uint64_t(a), uint64_t(b)), uint64_t(d), q, rem)) refuse("valor fora da faixa");
    if (r == Rounding::HalfUp && rem >= uint64_t(d) - rem) ++q;  // rem >= d / 2, exactly
    // Compared while still unsigned, before the cast could turn a huge quotient negative.
    if (q > uint64_t(kMaxCents)) refuse("valor fora da faixa");
    return int64_t(q);
}

int64_t toCents(int64_t tenThousandths) { return mulDiv(tenThousandths, 1, 100); }

// For 1.5 units at 2.99, 15000 * 29900 / 1000000 is 448 with 500000 left over: 449 cents half up,
// 448 truncated.
int64_t itemValue(const ItemInput& item) {
    // qCom and vUnCom in 1/10000: their product in 1/100000000, that is 1/1000000 of a cent.
    return mulDiv(item.quantity, item.unitPrice, 1000000, item.rule);
}

int64_t icmsValue(const ItemInput& item, int64_t baseCents) {
    // Only these two kinds carry a rate to apply; the others give zero whatever icmsRate holds. At
    // 18%, a base of 1000 cents gives 1000 * 180000 / 1000000 = 180.
    if (item.icms != IcmsKind::Icms00 && item.icms != IcmsKind::IcmsSn900) return 0;
    return mulDiv(baseCents, item.icmsRate, 1000000);  // rate: percent in 1/10000
}

int64_t issqnValue(const Issqn& tax, int64_t baseCents) { return mulDiv(baseCents, tax.rate, 1000000); }

int64_t contributionValue(const Contribution& c) {
    switch (c.kind) {
    case ContributionKind::NT:
    case ContributionKind::SN: return 0;
    case ContributionKind::Qtde: return mulDiv(c.quantity, c.amountPerUnit, 1000000);
    // The rate here is a fraction, not a percentage, hence the smaller divisor: 1000 cents at
    // 0.0165 give 1000 * 165 / 10000 = 16.5, rounded to 17.
    case ContributionKind::Aliq: return mulDiv(c.baseCents, c.rate, 10000);
    case ContributionKind::Outr:
        return c.byQuantity ? mulDiv(c.quantity, c.amountPerUnit, 1000000) : mulDiv(c.baseCents, c.rate, 10000);
    }
    return 0;
}

namespace {

// Shares of `amount` over the eligible items in proportion to their values: each share
// rounded half up, the last eligible item taking what is left so that the shares add up.
void apportion(int64_t amount, const std::vector<int64_t>& values, const std::vector<bool>& eligible,
               std::vector<int64_t>& shares) {
    shares.assign(values.size(), 0);
    // Before the search for an eligible item, so that a sale of services alone passes when there
    // is nothing to share.
    if (amount == 0) return;
    int64_t whole = 0;
    int last = -1;
    for (size_t k = 0; k < values.size(); ++k)
        if (eligible[k]) {
            whole += values[k];
            last = static_cast<int>(k);
        }
    if (last < 0) refuse("nenhum item pode receber o desconto ou acréscimo sobre o subtotal");
    int64_t given = 0;
    for (int k = 0; k < last; ++k) {
        // When the eligible values add up to zero there is no proportion to follow, and the last
        // eligible item takes the whole amount.
        if (!eligible[k] || whole == 0) continue;
        int64_t s = mulDiv(amount, values[k], whole);
        // Shares rounded up can use up the amount early: 2 cents over four equal items give 1, 1,
        // 0 and 0. Without the limit the last share would be negative.
        if (given + s > amount) s = amount - given;
        shares[k] = s;
        given += s;
    }
    shares[last] = amount - given;
}

}  // namespace

SaleMoney computeSale(const SaleInput& sale) {
    SaleMoney m;
    if (sale.items.empty()) refuse("a venda não tem itens");
    if (sale.subtotalDiscountCents > 0 && sale.subtotalIncreaseCents > 0)
        refuse("desconto e acréscimo sobre o subtotal na mesma venda");
    std::vector<int64_t> values;
    std::vector<bool> eligible;
    int64_t subtotal = 0;
    for (size_t k = 0; k < sale.items.size(); ++k) {
        const ItemInput& in = sale.items[k];
        if (in.quantity <= 0) refuse("qCom deve ser positivo no item " + std::to_string(k + 1));
        ItemMoney im;
        im.vProd = itemValue(in);
        im.vDesc = in.discountCents;
        im.vOutro = in.otherCents;
        if (im.vDesc > im.vProd + im.vOutro)
            refuse("desconto maior que o valor do item " + std::to_string(k + 1));
        im.vItem = im.vProd - im.vDesc + im.vOutro;
        subtotal += im.vItem;
        values.push_back(im.vItem);
        // A service item takes part only if the sale says so; otherwise its share stays zero and
        // the goods carry the whole amount.
        eligible.push_back(!in.issqn || sale.serviceItemsShare);
        m.items.push_back(im);
    }
    if (subtotal > kMaxCents) refuse("valor fora da faixa");
    if (sale.subtotalDiscountCents > subtotal) refuse("desconto sobre o subtotal maior que o subtotal");
    std::vector<int64_t> discounts, increases;
    apportion(sale.subtotalDiscountCents, values, eligible, discounts);
    apportion(sale.subtotalIncreaseCents, values, eligible, increases);

    for (size_t k = 0; k < sale.items.size(); ++k) {
        const ItemInput& in = sale.items[k];
        ItemMoney& im = m.items[k];
        im.vRatDesc = discounts[k];
        im.vRatAcr = increases[k];
        // The tax base is the item's value less its share of the discount, plus its share of
        // the increase.
        const int64_t base = im.vItem - im.vRatDesc + im.vRatAcr;
        // PIS and COFINS use the base or quantity given in the input, so the shares of the
        // subtotal's discount and increase do not alter them.
        im.vPIS = contributionValue(in.pis);
        im.vCOFINS = contributionValue(in.cofins);
        if (in.issqn) {
            im.vBCISSQN = base - in.issqn->deductionCents;
            if (im.vBCISSQN < 0) refuse("dedução do ISSQN maior que o valor do item " + std::to_string(k + 1));
            im.vISSQN = issqnValue(*in.issqn, im.vBCISSQN);
            m.hasServices = true;
            m.vBCISSQN += im.vBCISSQN;
            m.vISS += im.vISSQN;
            m.vPISServ += im.vPIS;
            m.vCOFINSServ += im.vCOFINS;
        } else {
            // The goods totals leave out service items, so vProd - vDesc + vOutro need not equal
            // the subtotal when the sale has both.
            im.vICMS = icmsValue(in, base);
            m.vICMS += im.vICMS;
            m.vProd += im.vProd;
            m.vDesc += im.vDesc;
            m.vOutro += im.vOutro;
            m.vPIS += im.vPIS;
            m.vCOFINS += im.vCOFINS;
        }
    }
    // Taken from the subtotal of goods and services together; as the shares add up exactly, it
    // equals the sum of the items' bases.
    m.vCFe = subtotal - sale.subtotalDiscountCents + sale.subtotalIncreaseCents;
    if (m.vCFe > kMaxCents) refuse("valor fora da faixa");
    for (int64_t p : sale.paymentsCents) {
        // Checked before the addition, so an amount out of range never enters the sum.
        if (p > kMaxCents) refuse("valor fora da faixa");
        m.paid += p;
    }
    if (m.paid < m.vCFe)
        refuse("pagamentos somam " + formatCents(m.paid) + ", menos que o total " + formatCents(m.vCFe));
    // Never negative, since payments short of the total were refused just above.
    m.change = m.paid - m.vCFe;
    return m;
}

}  // namespace satemu
