// The library's boundary: exports, argument recording, forced answers, never crashing.
#include "DeviceLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Fn1 = char* (*)(int);
using Fn2 = char* (*)(int, char*);
using Fn3 = char* (*)(int, char*, char*);

// The export test walks this list, so a function left out here is not checked for being exported.
const char* const kAllFunctions[] = {
    "AtivarSAT", "ComunicarCertificadoICPBRASIL", "EnviarDadosVenda", "CancelarUltimaVenda",
    "ConsultarSAT", "TesteFimAFim", "ConsultarStatusOperacional", "ConsultarNumeroSessao",
    "ConfigurarInterfaceDeRede", "AssociarAssinatura", "AtualizarSoftwareSAT", "ExtrairLogs",
    "BloquearSAT", "DesbloquearSAT", "TrocarCodigoDeAtivacao", "ConsultarUltimaSessaoFiscal",
};

TEST(Spine, ExportsAllFunctionsAndControls) {
    DeviceLoader dev;
    for (const char* name : kAllFunctions) EXPECT_NO_THROW(dev.symbol(name)) << name;
    for (const char* name : {"SatEmu_ForceNextAnswer", "SatEmu_CallCount", "SatEmu_LastArgCount",
                             "SatEmu_LastArg", "SatEmu_Reset", "SatEmu_SetClock"})
        EXPECT_NO_THROW(dev.symbol(name)) << name;
}

TEST(Spine, RecordsCopiesOfTheArgumentsOfTheLastCall) {
    DeviceLoader dev;
    auto trocar = dev.fn<char* (*)(int, char*, int, char*, char*)>("TrocarCodigoDeAtivacao");
    // Before the first call the argument count is -1 while the call count is 0, so "never called"
    // can be told from a call.
    EXPECT_EQ(dev.lastArgCount("TrocarCodigoDeAtivacao"), -1);
    EXPECT_EQ(dev.callCount("TrocarCodigoDeAtivacao"), 0);

    // The literal is split after \xF3 because a hex escape takes in every hex digit that follows,
    // and the "d" of "digo" is one.
    char code[] = "c\xF3" "digo|1";  // 8-bit text with a byte above 127
    char novo[] = "novo-codigo";
    trocar(123456, code, 2, novo, nullptr);
    std::memset(code, 'x', sizeof code - 1);  // the record must not point at the caller's memory

    EXPECT_EQ(dev.callCount("TrocarCodigoDeAtivacao"), 1);
    ASSERT_EQ(dev.lastArgCount("TrocarCodigoDeAtivacao"), 5);
    std::string v;
    int len = 0;
    // Index 0 is the session number. Integers are recorded as decimal text, so they are read back
    // the same way as strings.
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 0, v, len));
    EXPECT_EQ(v, "123456");
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 1, v, len));
    EXPECT_EQ(v, "c\xF3" "digo|1");
    // Eight bytes: c, the high byte, "digo", the bar and 1. The length counts bytes and leaves out
    // the terminator.
    EXPECT_EQ(len, 8);
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 2, v, len));
    EXPECT_EQ(v, "2");
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 3, v, len));
    EXPECT_EQ(v, "novo-codigo");
    // Two different failures: index 4 lies within the five arguments but was a null pointer, which
    // gives length -1; indexes 5 and -1 name no argument at all, which gives -2.
    EXPECT_FALSE(dev.lastArg("TrocarCodigoDeAtivacao", 4, v, len));
    EXPECT_EQ(len, -1);
    EXPECT_FALSE(dev.lastArg("TrocarCodigoDeAtivacao", 5, v, len));
    EXPECT_EQ(len, -2);
    EXPECT_FALSE(dev.lastArg("TrocarCodigoDeAtivacao", -1, v, len));
    EXPECT_EQ(len, -2);

    // An empty text is a text, not a null.
    char empty[] = "";
    // The second call replaces the record of the first, while the call count goes on to 2.
    trocar(-5, empty, 1, empty, empty);
    EXPECT_EQ(dev.callCount("TrocarCodigoDeAtivacao"), 2);
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 0, v, len));
    EXPECT_EQ(v, "-5");
    ASSERT_TRUE(dev.lastArg("TrocarCodigoDeAtivacao", 1, v, len));
    EXPECT_EQ(len, 0);
}

TEST(Spine, ForcedAnswersAreTakenOldestFirstThenTheDeviceAnswersAgain) {
    DeviceLoader dev;
    auto consultar = dev.fn<Fn1>("ConsultarSAT");
    dev.force("ConsultarSAT", "1|08000|primeira||");
    // A forced null takes a place in the queue like any other answer, and comes out as a null
    // pointer, distinct from the empty text queued after it.
    dev.force("ConsultarSAT", nullptr);
    dev.force("ConsultarSAT", "");
    EXPECT_STREQ(consultar(111111), "1|08000|primeira||");
    EXPECT_EQ(consultar(222222), nullptr);
    EXPECT_STREQ(consultar(333333), "");
    // The three forced answers are used up, so this one is the device's own, and its first field
    // repeats the session number.
    const char* own = consultar(444444);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(splitFields(own)[0], "444444");
    // Calls that got a forced answer are counted and recorded too: three forced and one real make
    // 4.
    EXPECT_EQ(dev.callCount("ConsultarSAT"), 4);
    std::string v;
    int len = 0;
    ASSERT_TRUE(dev.lastArg("ConsultarSAT", 0, v, len));
    EXPECT_EQ(v, "444444");
    // A forced answer belongs to its own function only.
    dev.force("ExtrairLogs", "x");
    auto extrair = dev.fn<Fn2>("ExtrairLogs");
    char code[] = "12345678";
    EXPECT_STREQ(extrair(555555, code), "x");
}

TEST(Spine, ResetClearsRecordsAndForcedAnswers) {
    DeviceLoader dev;
    auto consultar = dev.fn<Fn1>("ConsultarSAT");
    consultar(101010);
    // Queued but not taken before the reset, so the last check fails if the reset leaves the queue
    // alone.
    dev.force("ConsultarSAT", "forced");
    dev.reset();
    EXPECT_EQ(dev.callCount("ConsultarSAT"), 0);
    EXPECT_EQ(dev.lastArgCount("ConsultarSAT"), -1);
    EXPECT_STRNE(consultar(202020), "forced");
}

TEST(Spine, UnknownNamesAreHarmless) {
    DeviceLoader dev;
    dev.force("NaoExiste", "x");
    dev.force(nullptr, "x");
    EXPECT_EQ(dev.callCount("NaoExiste"), 0);
    EXPECT_EQ(dev.callCount(nullptr), 0);
    // An unknown or null name reads like a function that was never called: count 0 and argument
    // count -1.
    EXPECT_EQ(dev.lastArgCount(nullptr), -1);
    std::string v;
    int len = 0;
    EXPECT_FALSE(dev.lastArg("NaoExiste", 0, v, len));
    EXPECT_EQ(len, -2);
}

}  // namespace
