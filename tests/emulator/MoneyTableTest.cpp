// The device's money, run against its static core: item values by rule, discounts and the
// apportionment of a discount or increase on the subtotal, in exact cents.
#include "money.h"
#include "text.h"

#include <gtest/gtest.h>

namespace {

using satemu::ItemInput;
using satemu::Rounding;
using satemu::SaleInput;

// Quantity, price and discount are parsed, so "0" will do for them. The expected values are
// compared as text with formatCents output and need both decimals, "0.00".
struct ItemCase {
    const char* quantity;
    const char* price;
    char rule;             // 'A' or 'T'
    const char* discount;  // vDesc
    // Expected
    const char* vProd;
    const char* vItem;
    const char* vRatDesc;
    const char* vRatAcr;
};

// vCFe is the sum of the vItem values less the subtotal discount plus the subtotal increase, such
// as 5.47 + 20.01 - 1.00 = 24.48.
struct MoneyCase {
    const char* what;
    std::vector<ItemCase> items;
    const char* subtotalDiscount;
    const char* subtotalIncrease;
    const char* vCFe;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MoneyCase; without it a failing row prints as raw bytes.
void PrintTo(const MoneyCase& c, std::ostream* os) { *os << c.what; }

// Four implied decimals in an integer keep floating point out of the tests: "15.99" becomes
// 159900. The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns
// a value, so a bad table entry fails the test but execution goes on.
int64_t tenThousandths(const char* text) {
    int64_t v = 0;
    EXPECT_TRUE(satemu::parseDecimal(text, v)) << text;
    return v;
}

int64_t cents(const char* text) { return satemu::toCents(tenThousandths(text)); }

// Shares of a subtotal amount are weighted by vItem, after the item's own discount: 1.00 x 5.47 /
// 25.48 gives 0.21, where weighting by vProd would give 0.23. Shares before the last are rounded
// half up and the last item takes the remainder, so 0.10 over three equal items splits into 0.03,
// 0.03 and 0.04.
const MoneyCase kCases[] = {
    {"rule T truncates", {{"0.3450", "15.99", 'T', "0", "5.51", "5.51", "0.00", "0.00"}}, "0", "0", "5.51"},
    {"rule A rounds", {{"0.3450", "15.99", 'A', "0", "5.52", "5.52", "0.00", "0.00"}}, "0", "0", "5.52"},
    {"half a cent goes up under A", {{"2.5000", "0.01", 'A', "0", "0.03", "0.03", "0.00", "0.00"}}, "0", "0", "0.03"},
    {"and is dropped under T", {{"2.5000", "0.01", 'T', "0", "0.02", "0.02", "0.00", "0.00"}}, "0", "0", "0.02"},
    {"three decimals of price", {{"1.5000", "0.333", 'A', "0", "0.50", "0.50", "0.00", "0.00"}}, "0", "0", "0.50"},
    {"exact product", {{"2.0000", "10.005", 'T', "0", "20.01", "20.01", "0.00", "0.00"}}, "0", "0", "20.01"},
    {"item discount", {{"3.0000", "1.99", 'A', "0.50", "5.97", "5.47", "0.00", "0.00"}}, "0", "0", "5.47"},
    {"large amounts stay exact",
     {{"1000.0000", "999999.999", 'A', "0", "999999999.00", "999999999.00", "0.00", "0.00"}}, "0", "0",
     "999999999.00"},
    {"subtotal discount on one item", {{"1.0000", "10.00", 'A', "0", "10.00", "10.00", "1.50", "0.00"}}, "1.50", "0",
     "8.50"},
    {"subtotal discount by the items' values",
     {{"3.0000", "1.99", 'A', "0.50", "5.97", "5.47", "0.21", "0.00"},
      {"2.0000", "10.005", 'T', "0", "20.01", "20.01", "0.79", "0.00"}},
     "1.00", "0", "24.48"},
    {"subtotal increase by the items' values",
     {{"1.0000", "10.00", 'A', "0", "10.00", "10.00", "0.00", "0.33"},
      {"1.0000", "20.00", 'A', "0", "20.00", "20.00", "0.00", "0.67"}},
     "0", "1.00", "31.00"},
    {"the last item takes what rounding left",
     {{"1.0000", "1.00", 'A', "0", "1.00", "1.00", "0.03", "0.00"},
      {"1.0000", "1.00", 'A', "0", "1.00", "1.00", "0.03", "0.00"},
      {"1.0000", "1.00", 'A', "0", "1.00", "1.00", "0.04", "0.00"}},
     "0.10", "0", "2.90"},
    {"a half-cent share rounds up, the last item gets none",
     {{"1.0000", "1.00", 'A', "0", "1.00", "1.00", "0.01", "0.00"},
      {"1.0000", "1.00", 'A', "0", "1.00", "1.00", "0.00", "0.00"}},
     "0.01", "0", "1.99"},
    {"the whole subtotal as discount",
     {{"1.0000", "3.00", 'A', "0", "3.00", "3.00", "1.00", "0.00"},
      {"2.0000", "3.00", 'A', "0", "6.00", "6.00", "2.00", "0.00"}},
     "3.00", "0", "6.00"},
};

class MoneyTable : public testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyTable, ExactCents) {
    const MoneyCase& c = GetParam();
    SaleInput in;
    for (const ItemCase& i : c.items) {
        ItemInput item;
        item.quantity = tenThousandths(i.quantity);
        item.unitPrice = tenThousandths(i.price);
        item.rule = i.rule == 'T' ? Rounding::Truncate : Rounding::HalfUp;
        item.discountCents = cents(i.discount);
        in.items.push_back(item);
    }
    in.subtotalDiscountCents = cents(c.subtotalDiscount);
    in.subtotalIncreaseCents = cents(c.subtotalIncrease);
    // computeSale refuses a sale whose payments fall short, so the rows pay kMaxCents to keep the
    // payment out of what they test.
    in.paymentsCents = {satemu::kMaxCents};
    const satemu::SaleMoney m = satemu::computeSale(in);
    ASSERT_EQ(m.items.size(), c.items.size());
    for (size_t k = 0; k < c.items.size(); ++k) {
        SCOPED_TRACE("item " + std::to_string(k + 1));
        EXPECT_EQ(satemu::formatCents(m.items[k].vProd), c.items[k].vProd);
        EXPECT_EQ(satemu::formatCents(m.items[k].vItem), c.items[k].vItem);
        EXPECT_EQ(satemu::formatCents(m.items[k].vRatDesc), c.items[k].vRatDesc);
        EXPECT_EQ(satemu::formatCents(m.items[k].vRatAcr), c.items[k].vRatAcr);
    }
    EXPECT_EQ(satemu::formatCents(m.vCFe), c.vCFe);
}

// Tests are named by row index, so inserting a row in the middle of kCases renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Cases, MoneyTable, testing::ValuesIn(kCases));

TEST(Money, TaxBasesFollowTheApportionment) {
    SaleInput in;
    ItemInput a;
    a.quantity = 10000;
    a.unitPrice = 1000000;  // 100.00
    a.icms = satemu::IcmsKind::Icms00;
    a.icmsRate = 180000;  // 18%
    ItemInput b = a;
    b.unitPrice = 300000;  // 30.00
    in.items = {a, b};
    in.subtotalIncreaseCents = 1300;  // 13.00: 10.00 and 3.00
    in.paymentsCents = {20000};
    const auto m = satemu::computeSale(in);
    EXPECT_EQ(m.items[0].vRatAcr, 1000);
    EXPECT_EQ(m.items[0].vICMS, 1980);  // 18% of 110.00
    EXPECT_EQ(m.items[1].vICMS, 594);   // 18% of 33.00
    EXPECT_EQ(m.vICMS, 2574);
    EXPECT_EQ(m.change, 20000 - 14300);
}

// One cent decides the first three refusals: 1.01 of discount against 1.00, twice, then 0.99 paid
// against 1.00. Each discount returns to zero before the next check, so it cannot cause the later
// refusal.
TEST(Money, RefusesWhatCannotBeASale) {
    SaleInput in;
    ItemInput a;
    a.quantity = 10000;
    a.unitPrice = 10000;  // 1.00
    a.discountCents = 101;
    in.items = {a};
    in.paymentsCents = {100};
    EXPECT_THROW(satemu::computeSale(in), satemu::Refused);  // discount over the item
    in.items[0].discountCents = 0;
    in.subtotalDiscountCents = 101;
    EXPECT_THROW(satemu::computeSale(in), satemu::Refused);  // discount over the subtotal
    in.subtotalDiscountCents = 0;
    in.paymentsCents = {99};
    EXPECT_THROW(satemu::computeSale(in), satemu::Refused);  // short payment
    // Both factors are 10^13 in ten-thousandths, and their raw product of 10^26 is far beyond the
    // 9.2 x 10^18 an int64_t can hold. The LL suffix is needed because 10^13 does not fit a 32-bit
    // int either.
    in.items[0].quantity = 1000000000LL * 10000;
    in.items[0].unitPrice = 1000000000LL * 10000;
    EXPECT_THROW(satemu::computeSale(in), satemu::Refused);  // out of range
}

}  // namespace
