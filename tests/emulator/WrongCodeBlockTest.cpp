// The temporary block after three wrong activation codes in a row: what counts, how long it
// lasts by the device clock, and that it lives in the state file.
#include "SatDevice.h"

#include <gtest/gtest.h>

namespace {

constexpr long long kT0 = 1709634030;  // 2024-03-05 10:20:30
const char* kWrong = "codigo-errado";

// Field 1 of the answer is the result code. Each call is a real sale attempt, so one with a wrong
// code also adds to the count of wrong tries.
std::string saleCode(Sat& sat, const char* code = kCode) { return fields(sat.venda(code, productionSale()))[1]; }

// The third wrong code still gets the ordinary 06001; the block shows from the next call on. A
// failed ASSERT here leaves only this helper, not the test that called it.
void threeWrongCodes(Sat& sat) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(saleCode(sat, kWrong), "06001") << i;
}

TEST(WrongCodeBlock, SaleAndCancellationGetTheirBlockCodes) {
    Sat sat;
    sat.ready();
    sat.dev.setClock(kT0);
    // The sale is made before the block starts, because the cancellations below need the key of a
    // sale that went through.
    std::string key = fields(sat.venda(kCode, productionSale()))[8];
    ASSERT_EQ(key.size(), 47u);

    // The three wrong codes go to three different functions, status, cancellation and sale, which
    // shows that they share one count.
    EXPECT_EQ(fields(sat.status(kWrong))[1], "10001");
    EXPECT_EQ(fields(sat.cancelar(kWrong, key.c_str(), cancellation(key)))[1], "07001");
    auto third = fields(sat.venda(kWrong, productionSale()));
    EXPECT_EQ(third[1], "06001");
    EXPECT_EQ(third[3], "Código de ativação inválido - terceiro código incorreto seguido, SAT bloqueado por 60 s");

    // 15 s into a block of 60 s, so the messages below must announce 45 s, even though the code
    // given is now the right one.
    sat.dev.setClock(kT0 + 15);
    auto sale = fields(sat.venda(kCode, productionSale()));
    EXPECT_EQ(sale[1], "06009");
    EXPECT_EQ(sale[2], "0000");
    EXPECT_EQ(sale[3], "SAT bloqueado, código de ativação incorreto - tente novamente em 45 s");
    auto cancel = fields(sat.cancelar(kCode, key.c_str(), cancellation(key)));
    EXPECT_EQ(cancel[1], "07006");
    EXPECT_EQ(cancel[3], "SAT bloqueado, código de ativação incorreto - tente novamente em 45 s");
    EXPECT_EQ(fields(sat.status())[2],
              "Código de ativação inválido - SAT bloqueado por código de ativação incorreto, tente novamente em 45 s");
    // The renewal is refused as well, but with its general code 04099, so only the text tells the
    // reason.
    auto renewal = fields(sat.ativar(kCode, kTaxpayer, kUfSp, 3));
    EXPECT_EQ(renewal[1], "04099");
    EXPECT_NE(renewal[2].find("tente novamente em 45 s"), std::string::npos) << renewal[2];
    // Functions that take no code still answer; the operating state is not one of the standard's blocks.
    EXPECT_EQ(fields(sat.consultarSat())[1], "08000");
    // The end is exclusive: at exactly 60 s after the third wrong code the device is free again.
    sat.dev.setClock(kT0 + 60);
    EXPECT_EQ(fields(sat.status())[27], "0");
    // The cancellation is still possible once the block is over.
    EXPECT_EQ(fields(sat.cancelar(kCode, key.c_str(), cancellation(key)))[1], "07000");
}

TEST(WrongCodeBlock, ARightCodeBeforeTheThirdStartsTheCountAgain) {
    Sat sat;
    sat.ready();
    // Two wrong codes, then a right one, done twice: four wrong in all and no block. Only the
    // three in a row at the end cause one.
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(fields(sat.status())[1], "10000");  // right code: the count is back to zero
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat), "06000");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat), "06009");
}

struct TimeRow {
    const char* setting;   // bloqueioCodigoErradoSeg, nullptr = default
    long long stillBlocked; // seconds after the third wrong code, -1 = never blocked
    // Seconds after the third wrong code at which a sale must go through.
    long long free;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the row when a case
// fails.
void PrintTo(const TimeRow& r, std::ostream* os) { *os << (r.setting ? r.setting : "default"); }

class BlockTime : public testing::TestWithParam<TimeRow> {};

TEST_P(BlockTime, TheBlockEndsByItselfOnTheDeviceClock) {
    const TimeRow& r = GetParam();
    Sat sat;
    if (r.setting) sat.dev.setStateValue("bloqueioCodigoErradoSeg", r.setting);
    sat.ready();
    sat.dev.setClock(kT0);
    threeWrongCodes(sat);
    // Rows with -1 have no blocked moment to look at; for them the sale at kT0 + 0 must already
    // succeed.
    if (r.stillBlocked >= 0) {
        sat.dev.setClock(kT0 + r.stillBlocked);
        EXPECT_EQ(saleCode(sat), "06009");
        // During the block the status query answers 10001, the same code as for a wrong code,
        // while the sale has a block code of its own.
        EXPECT_EQ(fields(sat.status())[1], "10001");
    }
    sat.dev.setClock(kT0 + r.free);
    EXPECT_EQ(saleCode(sat), "06000");
    // After the block a single wrong code is only a wrong code again.
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat), "06000");
}

// Each row checks the last blocked second and the first free one, such as 59 and 60 for the
// default. Zero and a negative setting both mean that no block follows.
INSTANTIATE_TEST_SUITE_P(Settings, BlockTime,
                         testing::Values(TimeRow{nullptr, 59, 60}, TimeRow{"5", 4, 5}, TimeRow{"600", 599, 600},
                                         TimeRow{"0", -1, 0}, TimeRow{"-7", -1, 0}));

TEST(WrongCodeBlock, AClockSetBackDoesNotLengthenTheBlock) {
    Sat sat;
    sat.ready();
    sat.dev.setClock(kT0);
    threeWrongCodes(sat);
    // The block was to end at kT0 + 60, which is now 3660 s away, yet the announced wait must stay
    // at the full 60 s.
    sat.dev.setClock(kT0 - 3600);
    auto f = fields(sat.venda(kCode, productionSale()));
    EXPECT_EQ(f[1], "06009");
    EXPECT_EQ(f[3], "SAT bloqueado, código de ativação incorreto - tente novamente em 60 s");
    // Sixty seconds counted from the time set back are enough, although this is still long before
    // the first end.
    sat.dev.setClock(kT0 - 3600 + 60);
    EXPECT_EQ(saleCode(sat), "06000");
}

TEST(WrongCodeBlock, CountAndBlockSurviveUnloadingAndLoading) {
    Sat sat;
    sat.ready();
    sat.dev.setClock(kT0);
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(fields(sat.status(kWrong))[1], "10001");
    std::string state = sat.dev.readState();
    // The line breaks on both sides make the whole line match, so a value such as 600 would not
    // pass for 60.
    EXPECT_NE(state.find("\nbloqueioCodigoErradoSeg=60\n"), std::string::npos);
    EXPECT_NE(state.find("\ncodigoErradoTentativas=2\n"), std::string::npos);
    EXPECT_NE(state.find("\ncodigoErradoBloqueioAte=0\n"), std::string::npos);

    // The library is unloaded between the tries, so the count of two can only come back from the
    // state file.
    sat.dev.unload();
    sat.dev.load();
    sat.dev.setClock(kT0 + 1);
    EXPECT_EQ(saleCode(sat, kWrong), "06001");  // the third, counted with the two before the reload
    // The third wrong code came at kT0 + 1, and 60 s later is kT0 + 61.
    EXPECT_NE(sat.dev.readState().find("\ncodigoErradoBloqueioAte=" + std::to_string(kT0 + 61) + "\n"),
              std::string::npos);

    sat.dev.unload();
    sat.dev.load();
    sat.dev.setClock(kT0 + 30);
    EXPECT_EQ(saleCode(sat), "06009");
    sat.dev.setClock(kT0 + 61);
    EXPECT_EQ(saleCode(sat), "06000");
    // Once a right code is accepted after the block, the stored end goes back to 0.
    EXPECT_NE(sat.dev.readState().find("\ncodigoErradoBloqueioAte=0\n"), std::string::npos);
}

TEST(WrongCodeBlock, EmergencyCodeIsNotCountedButWaitsForTheBlock) {
    Sat sat;
    sat.ready();
    sat.dev.setClock(kT0);
    // Three wrong emergency codes in a row would cause a block if they were counted, but the sale
    // after them goes through.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fields(sat.trocar("errado", 2, "novo-codigo", "novo-codigo"))[1], "18002") << i;
    EXPECT_EQ(saleCode(sat), "06000");

    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    // A new code set with the emergency code: the tries against the old one are forgotten.
    EXPECT_EQ(fields(sat.trocar("emergencia", 2, "novo-codigo", "novo-codigo"))[1], "18000");
    // If the two tries before the change still counted, this would be the third and the next sale
    // would be refused.
    EXPECT_EQ(saleCode(sat, kWrong), "06001");
    EXPECT_EQ(saleCode(sat, "novo-codigo"), "06000");

    threeWrongCodes(sat);
    // The right emergency code is refused too while the block lasts, so it is no way round the
    // wait; 60 s later the same call succeeds.
    EXPECT_EQ(fields(sat.trocar("emergencia", 2, "outro-codigo", "outro-codigo"))[1], "18001");
    sat.dev.setClock(kT0 + 60);
    EXPECT_EQ(fields(sat.trocar("emergencia", 2, "outro-codigo", "outro-codigo"))[1], "18000");
    EXPECT_EQ(saleCode(sat, "outro-codigo"), "06000");
}

TEST(WrongCodeBlock, TheLogTellsWhyAndHowLong) {
    Sat sat;
    sat.ready();
    sat.dev.setClock(kT0);
    threeWrongCodes(sat);
    // This refused sale is what gives the log its "Comando recusado" entry.
    EXPECT_EQ(saleCode(sat), "06009");
    // No other call comes between the end of the block and the reading of the log, so the end must
    // be noted by the time this answer is built.
    sat.dev.setClock(kT0 + 60);
    std::string log = base64Decode(fields(sat.logs())[5]);
    EXPECT_NE(log.find("|SAT|erro|SAT bloqueado por 60 s após três códigos de ativação incorretos"),
              std::string::npos);
    EXPECT_NE(log.find("|SAT|erro|Comando recusado: bloqueio por código de ativação incorreto"), std::string::npos);
    EXPECT_NE(log.find("|SAT|info|Fim do bloqueio por código de ativação incorreto"), std::string::npos);
}

}  // namespace
