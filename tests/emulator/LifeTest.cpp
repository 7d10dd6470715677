// The whole life of a device from a fresh state, and what survives a reload of the library.
#include "SatDevice.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const char* kNetwork =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
    "<lanIP>192.168.5.101</lanIP><lanMask>255.255.255.0</lanMask><lanGW>192.168.5.1</lanGW>"
    "<lanDNS1>8.8.8.8</lanDNS1><lanDNS2></lanDNS2><proxy>0</proxy></config>";

void expectValidKey(const std::string& key) {
    ASSERT_EQ(key.size(), 44u) << key;
    EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos) << key;
    EXPECT_EQ(keyCheckDigit(key.substr(0, 43)), key[43] - '0') << key;
}

// The standard's synthetic worked example.
TEST(Life, KeyCheckDigitOfTheWorkedExample) {
    EXPECT_EQ(keyCheckDigit("3526121122233300018159900000001000123456789"), 4);
}

TEST(Life, FromFactoryToMaintenance) {
    Sat sat;
    sat.dev.setStateValue("bitsChaveRsa", "2048");  // a real device's key: 344 characters of signature
    // Not activated: the query still answers, the status already shows the serial number.
    auto f = fields(sat.consultarSat());
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[1], "08000");
    EXPECT_EQ(f[2], "SAT em operação");
    f = fields(sat.status("qualquer"));
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(f[5], "900000001");
    EXPECT_EQ(f[23], "");  // no CF-e yet
    EXPECT_EQ(f[25], "");  // no certificate before activation
    EXPECT_EQ(f[1 + 0], "10000");

    // Activation.
    int activationSession = sat.next() + 1;
    f = fields(sat.ativar());
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], std::to_string(activationSession));
    EXPECT_EQ(f[1], "04000");
    EXPECT_EQ(f[2], "Ativado corretamente");
    EXPECT_EQ(fields(sat.ativar())[1], "04003");

    // Association: the "130" family carries the four-digit code.
    f = fields(sat.associar());
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], "13000");
    EXPECT_EQ(f[2], "0000");
    EXPECT_EQ(f[3], "Assinatura do AC registrada");

    // Network, then the status shows it, zero-padded.
    f = fields(sat.rede(kCode, kNetwork));
    EXPECT_EQ(f[1], "12000");
    EXPECT_EQ(f[2], "Rede configurada com sucesso");
    f = fields(sat.status());
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(f[6], "IPFIX");
    EXPECT_EQ(f[7], "192.168.005.101");
    EXPECT_EQ(f[9], "255.255.255.000");
    EXPECT_EQ(f[10], "192.168.005.001");
    EXPECT_EQ(f[11], "008.008.008.008");
    EXPECT_EQ(f[17].size(), 14u);
    EXPECT_EQ(f[25].size(), 8u);
    EXPECT_EQ(f[26].size(), 8u);
    EXPECT_GT(f[26], f[25]);
    EXPECT_EQ(f[27], "0");

    // End-to-end test: a real CF-e, numbered 000000, with a valid key.
    f = fields(sat.teste(kCode, productionSale()));
    ASSERT_EQ(f.size(), 9u) << f[1] << " " << f[2];
    EXPECT_EQ(f[1], "09000");
    EXPECT_EQ(f[6].size(), 14u);
    EXPECT_EQ(f[7], "000000");
    ASSERT_EQ(f[8].substr(0, 3), "CFe");
    expectValidKey(f[8].substr(3));
    std::string cfe = base64Decode(f[5]);
    std::string why;
    EXPECT_TRUE(wellFormed(cfe, &why)) << why;
    EXPECT_NE(cfe.find("Id=\"" + f[8] + "\""), std::string::npos);
    EXPECT_EQ(element(cfe, "nCFe"), "000000");
    EXPECT_EQ(element(cfe, "vCFe"), "654.32");
    EXPECT_EQ(element(cfe, "vTroco"), "1345.68");
    EXPECT_EQ(f[8].substr(3, 2), "35");
    EXPECT_EQ(f[8].substr(9, 14), kTaxpayer);

    // A sale, then the last fiscal session returns its stored answer unchanged.
    int saleSession = sat.next() + 1;
    std::string sale = sat.venda(kCode, productionSale());
    f = fields(sale);
    ASSERT_EQ(f.size(), 12u) << sale.substr(0, 200);
    EXPECT_EQ(f[0], std::to_string(saleSession));
    EXPECT_EQ(f[1], "06000");
    EXPECT_EQ(f[2], "0000");
    EXPECT_EQ(f[9], "654.32");
    EXPECT_EQ(f[10], "16716114000172");
    EXPECT_EQ(f[11].size(), 344u);
    expectValidKey(f[8].substr(3));
    EXPECT_EQ(element(base64Decode(f[6]), "nCFe"), "000001");
    EXPECT_EQ(sat.ultimaFiscal(), sale);
    EXPECT_EQ(sat.numeroSessao(kCode, saleSession), sale);
    EXPECT_EQ(fields(sat.status())[20], f[8].substr(3));

    // Code change with the current code, then with the emergency code.
    EXPECT_EQ(fields(sat.trocar(kCode, 1, "novo-codigo-1", "novo-codigo-1"))[1], "18000");
    EXPECT_EQ(fields(sat.status(kCode))[1], "10001");
    EXPECT_EQ(fields(sat.status("novo-codigo-1"))[1], "10000");
    EXPECT_EQ(fields(sat.trocar("errado", 2, "novo-codigo-2", "novo-codigo-2"))[1], "18002");
    EXPECT_EQ(fields(sat.trocar("emergencia", 2, "novo-codigo-2", "novo-codigo-2"))[1], "18000");
    EXPECT_EQ(fields(sat.status("novo-codigo-1"))[1], "10001");
    const char* code = "novo-codigo-2";

    // Block and unblock, with the operating state in the status.
    f = fields(sat.bloquear(code));
    EXPECT_EQ(f[1], "16000");
    EXPECT_EQ(f[2], "Equipamento SAT bloqueado com sucesso");
    EXPECT_EQ(fields(sat.status(code))[27], "2");
    EXPECT_EQ(fields(sat.bloquear(code))[1], "16002");
    EXPECT_EQ(fields(sat.venda(code, productionSale()))[1], "06006");
    EXPECT_EQ(fields(sat.desbloquear(code))[1], "17000");
    EXPECT_EQ(fields(sat.status(code))[27], "0");
    EXPECT_EQ(fields(sat.desbloquear(code))[1], "17005");

    // Logs: 23-character timestamps, "|SAT|info|" lines and a complete SuperLog block.
    f = fields(sat.logs(code));
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], "15000");
    std::string log = base64Decode(f[5]);
    EXPECT_TRUE(validUtf8(log));
    const std::string start = "SAT|info|==================== SuperLog =====================";
    const std::string end = "SAT|info|" + std::string(51, '=');
    ASSERT_EQ(start.size(), 60u);
    auto s = log.rfind(start);
    ASSERT_NE(s, std::string::npos);
    EXPECT_NE(log.find(end, s + start.size()), std::string::npos);
    size_t lines = 0;
    for (size_t p = 0; p < log.size();) {
        size_t e = log.find('\n', p);
        std::string line = log.substr(p, e == std::string::npos ? std::string::npos : e - p);
        ASSERT_GT(line.size(), 24u);
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[10], ' ');
        EXPECT_EQ(line[19], '.');
        EXPECT_EQ(line[23], '|') << line;
        ++lines;
        if (e == std::string::npos) break;
        p = e + 1;
    }
    EXPECT_GT(lines, 10u);

    // Software update.
    f = fields(sat.atualizar(code));
    EXPECT_EQ(f[1], "14000");
    EXPECT_EQ(f[2], "Software atualizado com sucesso");
    EXPECT_EQ(fields(sat.status(code))[18], "01.00.01");
}

TEST(Life, StateSurvivesUnloadingAndLoading) {
    Sat sat;
    sat.ready();
    sat.rede(kCode, kNetwork);
    int saleSession = sat.next() + 1;
    std::string sale = sat.venda(kCode, productionSale());
    ASSERT_EQ(fields(sale)[1], "06000");
    sat.bloquear();

    sat.dev.unload();
    sat.dev.load();
    EXPECT_EQ(sat.dev.callCount("EnviarDadosVenda"), 0);  // a new instance of the library
    EXPECT_EQ(fields(sat.ativar())[1], "04003");
    auto f = fields(sat.status());
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(f[7], "192.168.005.101");
    EXPECT_EQ(f[27], "2");
    EXPECT_EQ(sat.ultimaFiscal(), sale);
    EXPECT_EQ(sat.numeroSessao(kCode, saleSession), sale);
    // The repeated session number is refused after the reload too.
    auto consultar = sat.dev.fn<char* (*)(int)>("ConsultarSAT");
    EXPECT_EQ(fields(consultar(saleSession))[1], "08097");
}

TEST(Life, StateFileNeverHoldsTheActivationCode) {
    Sat sat;
    sat.ready();
    sat.trocar(kCode, 1, "outro-codigo-99", "outro-codigo-99");
    std::string state = sat.dev.readState();
    EXPECT_NE(state.find("cnpjContribuinte=11222333000181"), std::string::npos);
    EXPECT_EQ(state.find(kCode), std::string::npos);
    EXPECT_EQ(state.find("outro-codigo-99"), std::string::npos);
}

TEST(Life, ResetGivesAFactoryNewDevice) {
    Sat sat;
    sat.ready();
    sat.venda(kCode, productionSale());
    sat.dev.reset();
    std::string state = sat.dev.readState();
    EXPECT_NE(state.find("ativacao=0"), std::string::npos);
    EXPECT_NE(state.find("atrasoAtivacaoMs=1500"), std::string::npos);
    EXPECT_EQ(state.find("sessao="), std::string::npos);
    sat.dev.setStateValue("atrasoAtivacaoMs", "0");
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "19002");
    EXPECT_EQ(fields(sat.ativar())[1], "04000");
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "19003");
}

TEST(Life, SettingsInTheStateFileAreUsed) {
    Sat sat;
    sat.dev.setStateValue("numeroSerie", "912345678");
    sat.dev.setStateValue("codigoEmergencia", "socorro-2024");
    sat.ready();
    EXPECT_EQ(fields(sat.status())[5], "912345678");
    auto f = fields(sat.teste(kCode, productionSale()));
    ASSERT_EQ(f[1], "09000");
    EXPECT_EQ(f[8].substr(25, 9), "912345678");
    EXPECT_EQ(fields(sat.trocar("emergencia", 2, "novo-codigo", "novo-codigo"))[1], "18002");
    EXPECT_EQ(fields(sat.trocar("socorro-2024", 2, "novo-codigo", "novo-codigo"))[1], "18000");
}

}  // namespace

namespace {

TEST(Life, AStateFileThatCannotBeWrittenLeavesADeviceInMemory) {
    Sat sat;
    // A directory where the file should be: nothing can be written there.
    std::filesystem::remove(sat.dev.statePath());
    std::filesystem::create_directory(sat.dev.statePath());
    sat.dev.setClock(1709634030);
    ASSERT_EQ(fields(sat.ativar())[1], "04000");
    EXPECT_EQ(fields(sat.ativar())[1], "04003");
    EXPECT_EQ(fields(sat.status())[1], "10000");
    EXPECT_TRUE(std::filesystem::is_directory(sat.dev.statePath()));
    for (const auto& e : std::filesystem::directory_iterator(sat.dev.folder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace

namespace {

// The settings file holds settings and the device's small state; sessions, documents and the
// log live in the database beside it, and a query leaves the file alone.
TEST(Life, StorageWritesOnlyWhatChanged) {
    Sat sat;
    sat.ready();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(fields(sat.venda(kCode, productionSale()))[1], "06000");
    const std::string before = sat.dev.readState();
    EXPECT_LT(before.size(), 4096u);
    EXPECT_EQ(before.find("PD94bWwg"), std::string::npos);  // no document (Base64 of "<?xml") in the file
    EXPECT_NE(before.find("contadorCFe=3"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(sat.dev.statePath().string() + ".db"));

    const auto stamp = std::filesystem::last_write_time(sat.dev.statePath());
    int session = sat.next() + 1;
    ASSERT_EQ(fields(sat.consultarSat())[1], "08000");
    EXPECT_EQ(std::filesystem::last_write_time(sat.dev.statePath()), stamp);
    EXPECT_EQ(sat.dev.readState(), before);
    EXPECT_EQ(fields(sat.numeroSessao(kCode, session))[1], "08000");

    // Deleting the settings file still gives a factory-new device, stored sessions included.
    std::filesystem::remove(sat.dev.statePath());
    auto consultar = sat.dev.fn<char* (*)(int)>("ConsultarSAT");
    EXPECT_EQ(fields(consultar(session))[1], "08000");
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "19002");
}

}  // namespace
