// The error table of the standard: each function before activation, with a wrong activation
// code and on a blocked device; session numbers; bad and hostile input.
#include "SatDevice.h"
#include "TestAuthority.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// With DHCP and no proxy these three elements are enough; NetworkDocuments below shows the same
// document refused when proxy is left out.
const char* kNetworkMin =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
    "<proxy>0</proxy></config>";

// One device function and the codes expected of it in four states. A code is two digits for the
// function and three for the result, such as 06 and 009, and the tests compare the two parts
// separately.
struct Row {
    const char* function;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    std::string (*call)(Sat&, const char* code);
    const char* beforeActivation;
    // Expected on a device made ready. AtivarSAT gives the same 04003 there with the right code,
    // and the ConsultarSAT row ignores the code, so neither of them says anything about the code.
    const char* wrongCode;
    const char* blocked;  // blocked by the taxpayer, right code
    const char* afterWrongCodes;  // right code during the block after three wrong codes
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.function; }

// Functions that keep working under the taxpayer's block end in 000 in the third column,
// DesbloquearSAT among them, which is how that block is lifted. Sale and cancellation have
// separate codes for the two kinds of block, 06006 and 07003 against 06009 and 07006. A 001 in the
// last column means that the right code is answered as if it were wrong.
const Row kRows[] = {
    {"AtivarSAT", [](Sat& s, const char* c) { return s.ativar(c); }, "04000", "04003", "04003", "04003"},
    {"ComunicarCertificadoICPBRASIL",
     [](Sat& s, const char* c) { return s.comunicar(c, s.issuedCertificate(c).c_str()); }, "05001",
     "05001", "05000", "05001"},
    {"EnviarDadosVenda", [](Sat& s, const char* c) { return s.venda(c, productionSale()); }, "06002", "06001",
     "06006", "06009"},
    {"CancelarUltimaVenda", [](Sat& s, const char* c) { return s.cancelar(c, "CFe1", cancellation("CFe1")); },
     "07001", "07001", "07003", "07006"},
    {"ConsultarSAT", [](Sat& s, const char*) { return s.consultarSat(); }, "08000", "08000", "08000", "08000"},
    {"TesteFimAFim", [](Sat& s, const char* c) { return s.teste(c, productionSale()); },
     "09002", "09001", "09099", "09001"},
    {"ConsultarStatusOperacional", [](Sat& s, const char* c) { return s.status(c); },
     "10000", "10001", "10000", "10001"},
    {"ConsultarNumeroSessao", [](Sat& s, const char* c) { return s.numeroSessao(c, 1); },
     "11002", "11001", "11003", "11001"},
    {"ConfigurarInterfaceDeRede", [](Sat& s, const char* c) { return s.rede(c, kNetworkMin); }, "12000", "12001",
     "12000", "12001"},
    {"AssociarAssinatura", [](Sat& s, const char* c) { return s.associar(c); }, "13001", "13001", "13000", "13001"},
    {"AtualizarSoftwareSAT", [](Sat& s, const char* c) { return s.atualizar(c); }, "14001", "14001", "14000", "14001"},
    {"ExtrairLogs", [](Sat& s, const char* c) { return s.logs(c); }, "15000", "15001", "15000", "15001"},
    {"BloquearSAT", [](Sat& s, const char* c) { return s.bloquear(c); }, "16001", "16001", "16002", "16001"},
    {"DesbloquearSAT", [](Sat& s, const char* c) { return s.desbloquear(c); }, "17001", "17001", "17000", "17001"},
    {"TrocarCodigoDeAtivacao", [](Sat& s, const char* c) { return s.trocar(c, 1, "novo-codigo", "novo-codigo"); },
     "18001", "18001", "18000", "18001"},
    {"ConsultarUltimaSessaoFiscal", [](Sat& s, const char* c) { return s.ultimaFiscal(c); }, "19002", "19001",
     "19003", "19001"},
};

// The tests below run once for each row of kRows, so a further function needs a row and no new
// test.
class ErrorTable : public testing::TestWithParam<Row> {};

// The device is used without ready(). ConsultarSAT, ConfigurarInterfaceDeRede and some others must
// already succeed in this state.
TEST_P(ErrorTable, BeforeActivation) {
    Sat sat;
    const Row& r = GetParam();
    auto f = fields(r.call(sat, kCode));
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[1], r.beforeActivation);
    // The answer repeats the session number in six digits.
    EXPECT_EQ(f[0].size(), 6u);
}

TEST_P(ErrorTable, WrongActivationCode) {
    Sat sat;
    sat.ready();
    const Row& r = GetParam();
    auto f = fields(r.call(sat, "codigo-errado"));
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[1], r.wrongCode);
    // A result of 001 is the refused activation code. Families 06, 07 and 13 put a further code in
    // field 2, which moves the text to field 3: 06001 is followed by 0000 and then the text, 10001
    // by the text at once.
    if (std::string(r.wrongCode).substr(2) == "001") {
        const bool extra = f[1].substr(0, 2) == "06" || f[1].substr(0, 2) == "07" || f[1].substr(0, 2) == "13";
        EXPECT_EQ(f[extra ? 3 : 2], "Código de ativação inválido");
        if (extra) {
            EXPECT_EQ(f[2], "0000");
        }
    }
}

TEST_P(ErrorTable, BlockedByTheTaxpayer) {
    Sat sat;
    sat.ready();
    // Stops here if the block was not set, since the row would otherwise be judged on an unblocked
    // device.
    ASSERT_EQ(fields(sat.bloquear())[1], "16000");
    const Row& r = GetParam();
    auto f = fields(r.call(sat, kCode));
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[1], r.blocked);
}

// Wrong codes given to different functions add up; during the block the right code is refused too.
TEST_P(ErrorTable, RightCodeDuringTheBlockAfterThreeWrongCodes) {
    Sat sat;
    sat.ready();
    // One wrong code goes to each of three functions, and the third is still answered as a wrong
    // code. The row's own call comes fourth, with the right code.
    EXPECT_EQ(fields(sat.status("codigo-errado"))[1], "10001");
    EXPECT_EQ(fields(sat.venda("codigo-errado", productionSale()))[1], "06001");
    EXPECT_EQ(fields(sat.logs("codigo-errado"))[1], "15001");
    const Row& r = GetParam();
    auto f = fields(r.call(sat, kCode));
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[1], r.afterWrongCodes);
}

// Every function that checks the code counts its wrong codes; the third still gets its own answer.
TEST_P(ErrorTable, ThreeWrongCodesOfOneFunctionBlockSales) {
    Sat sat;
    sat.ready();
    const Row& r = GetParam();
    // AtivarSAT (04003) and ConsultarSAT (08000) are the two rows where this is false: three calls
    // to them must leave the device open, so the sale at the end gets 06000 instead of 06009.
    const bool checksCode = std::string(r.wrongCode).substr(2) == "001";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields(r.call(sat, "codigo-errado"))[1], r.wrongCode);
    }
    EXPECT_EQ(fields(sat.venda(kCode, productionSale()))[1], checksCode ? "06009" : "06000");
}

// The function name serves as test name, so a function can have one row only.
INSTANTIATE_TEST_SUITE_P(AllFunctions, ErrorTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& i) { return std::string(i.param.function); });

// A value of bloqueio in the state file, the codes it leads to, and the digit the status then
// shows in field 27.
struct BlockRow {
    int state;
    const char* sale;
    const char* cancel;
    const char* unblock;
    const char* estado;
};

TEST(Blocks, EachBlockStateHasItsOwnCodes) {
    // State 2 gives the codes listed for the taxpayer's block in kRows, and it is the one
    // DesbloquearSAT lifts here. States 1 and 4 refuse sales and cancellations with the same codes
    // and are told apart by the answer to unblocking, 17003 against 17007.
    const BlockRow rows[] = {
        {1, "06007", "07004", "17003", "1"},
        {2, "06006", "07003", "17000", "2"},
        {3, "06008", "07005", "17006", "3"},
        {4, "06007", "07004", "17007", "4"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.state);
        Sat sat;
        sat.ready();
        // A real sale made before the block supplies the key, so the cancellation has a valid
        // target and its refusal comes from the block.
        std::string key = fields(sat.venda(kCode, productionSale()))[8];
        // Written to the file while the library is loaded; the calls that follow must see the new
        // value without a reload.
        sat.dev.setStateValue("bloqueio", std::to_string(r.state));
        EXPECT_EQ(fields(sat.status())[27], r.estado);
        EXPECT_EQ(fields(sat.venda(kCode, productionSale()))[1], r.sale);
        EXPECT_EQ(fields(sat.cancelar(kCode, key.c_str(), cancellation(key)))[1], r.cancel);
        // Has to come last: in state 2 it lifts the block, after which the sale and the
        // cancellation would no longer be refused for it.
        EXPECT_EQ(fields(sat.desbloquear())[1], r.unblock);
    }
}

TEST(Sessions, OutOfRangeAndRepeatedNumbersAreRefused) {
    Sat sat;
    auto consultar = sat.dev.fn<char* (*)(int)>("ConsultarSAT");
    // Valid numbers run from 1 to 999999, so 0 and 1000000 are the nearest ones outside. A refused
    // number comes back as given, sign included and without padding.
    for (int bad : {0, -1, -123456, 1000000, 2147483647}) {
        auto f = fields(consultar(bad));
        EXPECT_EQ(f[0], std::to_string(bad));
        EXPECT_EQ(f[1], "08097");
        EXPECT_EQ(f[2], "Número de sessão inválido");
    }
    EXPECT_EQ(fields(consultar(1))[0], "000001");
    EXPECT_EQ(fields(consultar(1))[1], "08097");
    // A repeated number is refused by every function, not only by the one that used it.
    auto status = sat.dev.fn<char* (*)(int, char*)>("ConsultarStatusOperacional");
    // An array, because the export takes a char* that is not const. Its content does not matter:
    // the repeated session is refused before the code is judged.
    char code[] = "x";
    EXPECT_EQ(fields(status(1, code))[1], "10097");
    // Once 100 other sessions have passed, the number may come back.
    for (int i = 0; i < 100; ++i) sat.consultarSat();
    // 1 was used at the start, and the hundred calls above have pushed it out of the numbers the
    // device still refuses.
    EXPECT_EQ(fields(consultar(1))[1], "08000");
}

TEST(Sessions, QueriesAboutTheQueryCarryItsOwnSession) {
    Sat sat;
    sat.ready();
    // next() uses up one number and the following call takes the one after it, so q is the session
    // of that call. Another call in between would break the prediction.
    int q = sat.next() + 1;
    auto f = fields(sat.numeroSessao(kCode, 424242));
    EXPECT_EQ(f[0], std::to_string(q));
    EXPECT_EQ(f[1], "11003");
    EXPECT_EQ(f[2], "Sessão não existe");
    q = sat.next() + 1;
    f = fields(sat.ultimaFiscal());
    EXPECT_EQ(f[0], std::to_string(q));
    EXPECT_EQ(f[1], "19003");
    // An error answer is a session too, and is given back as it was.
    int wrong = sat.next() + 1;
    // The two answers are compared whole: the one given back carries the session number of the
    // refused call, not that of the query.
    std::string refused = sat.status("codigo-errado");
    EXPECT_EQ(sat.numeroSessao(kCode, wrong), refused);
}

TEST(BadInput, NullTextsNeverCrashAndGetTheFunctionsOwnCode) {
    // Calls the exports with raw null pointers instead of going through the helpers of Sat. family
    // is the first two digits every answer of that function must have.
    struct Sig {
        const char* name;
        const char* family;
        char* (*call)(const DeviceLoader&, int);
    };
    // Rows that pass kCode have their nulls in the document, signature or new code, not in the
    // activation code. ConsultarSAT is left out because it takes no text.
    const Sig sigs[] = {
        {"AtivarSAT", "04", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, int, char*, char*, int)>("AtivarSAT")(s, 1, nullptr, nullptr, 35); }},
        {"ComunicarCertificadoICPBRASIL", "05", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*)>("ComunicarCertificadoICPBRASIL")(s, nullptr, nullptr); }},
        {"EnviarDadosVenda", "06", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*)>("EnviarDadosVenda")(s, const_cast<char*>(kCode), nullptr); }},
        {"CancelarUltimaVenda", "07", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*, char*)>("CancelarUltimaVenda")(s, const_cast<char*>(kCode), nullptr, nullptr); }},
        {"TesteFimAFim", "09", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*)>("TesteFimAFim")(s, const_cast<char*>(kCode), nullptr); }},
        {"ConsultarStatusOperacional", "10", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("ConsultarStatusOperacional")(s, nullptr); }},
        {"ConsultarNumeroSessao", "11", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, int)>("ConsultarNumeroSessao")(s, nullptr, 1); }},
        {"ConfigurarInterfaceDeRede", "12", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*)>("ConfigurarInterfaceDeRede")(s, const_cast<char*>(kCode), nullptr); }},
        {"AssociarAssinatura", "13", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, char*, char*)>("AssociarAssinatura")(s, const_cast<char*>(kCode), nullptr, nullptr); }},
        {"AtualizarSoftwareSAT", "14", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("AtualizarSoftwareSAT")(s, nullptr); }},
        {"ExtrairLogs", "15", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("ExtrairLogs")(s, nullptr); }},
        {"BloquearSAT", "16", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("BloquearSAT")(s, nullptr); }},
        {"DesbloquearSAT", "17", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("DesbloquearSAT")(s, nullptr); }},
        {"TrocarCodigoDeAtivacao", "18", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*, int, char*, char*)>("TrocarCodigoDeAtivacao")(s, const_cast<char*>(kCode), 1, nullptr, nullptr); }},
        {"ConsultarUltimaSessaoFiscal", "19", [](const DeviceLoader& d, int s) { return d.fn<char* (*)(int, char*)>("ConsultarUltimaSessaoFiscal")(s, nullptr); }},
    };
    Sat sat;
    sat.ready();
    // Null codes are wrong codes: the device ends up in its temporary block, which the clock lifts.
    const long long t0 = 1709634030;
    // The clock stands still from before the first wrong code, so the end of the block depends on
    // setClock() and not on how long the loop takes.
    sat.dev.setClock(t0);
    for (const auto& s : sigs) {
        SCOPED_TRACE(s.name);
        int session = sat.next();
        const char* a = s.call(sat.dev, session);
        // A null answer must stop the test here, before its text is read.
        ASSERT_NE(a, nullptr);
        auto f = fields(a);
        ASSERT_GE(f.size(), 5u);
        EXPECT_EQ(f[0], std::to_string(session));
        // Once three null codes have added up, the later rows are answered during the block even
        // if they pass the right code. The exact code therefore depends on the row's place in the
        // table, and only the family and a result other than 000 are asked for.
        EXPECT_EQ(f[1].substr(0, 2), s.family);
        EXPECT_NE(f[1].substr(2), "000");
        // Null arguments are recorded too: these functions take a session number and at least one
        // text.
        EXPECT_GE(sat.dev.lastArgCount(s.name), 2);
    }
    // The device still works afterwards.
    EXPECT_EQ(fields(sat.status())[1], "10001");
    // 60 seconds after the frozen moment the block is over, and the code refused just above is
    // accepted.
    sat.dev.setClock(t0 + 60);
    EXPECT_EQ(fields(sat.status())[1], "10000");
}

TEST(BadInput, HugeTextsAreRefusedWithTheStandardsCodes) {
    Sat sat;
    sat.ready();
    // 2 MiB of one letter. Sent as an activation code it counts as a single wrong one, too few to
    // block the calls after it, so those still get the codes for their own texts.
    std::string huge(2 * 1024 * 1024, 'A');
    EXPECT_EQ(fields(sat.venda(kCode, huge))[1], "06005");
    EXPECT_EQ(fields(sat.teste(kCode, huge))[1], "09099");
    EXPECT_EQ(fields(sat.status(huge.c_str()))[1], "10001");
    EXPECT_EQ(fields(sat.rede(kCode, huge.c_str()))[1], "12002");
    EXPECT_EQ(fields(sat.associar(kCode, std::string(kSoftwareHouse) + kTaxpayer, huge))[1], "13003");
    // Deep nesting does not exhaust the stack.
    std::string deep;
    // 200,000 opening tags make 600,000 characters with none closed. The sale gets 06010, the code
    // of a malformed document, and not the 06005 of the 2 MiB text.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    EXPECT_EQ(fields(sat.rede(kCode, deep.c_str()))[1], "12002");
    EXPECT_EQ(fields(sat.venda(kCode, deep))[1], "06010");
    std::string recorded;
    int len = 0;
    // Index 2 is the document, after the session at 0 and the code at 1. All 600,000 characters
    // must be on record although the sale was refused.
    ASSERT_TRUE(sat.dev.lastArg("EnviarDadosVenda", 2, recorded, len));
    EXPECT_EQ(len, static_cast<int>(deep.size()));
}

TEST(BadInput, MalformedSalesGetTheSchemaError) {
    Sat sat;
    sat.ready();
    const std::string good = productionSale();
    // Changes the first match in a copy of the good sale. If the text is not found,
    // std::string::replace throws std::out_of_range, so a case cannot silently send the sale
    // unchanged.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string sale;
        const char* code;
    };
    // The 6 characters cut off in the second case are the length of the closing CFe tag, and the
    // 38 skipped for the doctype that of the XML declaration. The huge amounts multiply to about
    // 10^17, or 10^19 in cents, beyond the 9.2 x 10^18 of a signed 64-bit integer, and must be
    // refused instead of wrapping round. The payment of 600.00 is less than the price of 654.32.
    const Case cases[] = {
        {"not XML", "venda", "06010"},
        {"unclosed element", good.substr(0, good.size() - 6), "06010"},
        {"unknown encoding", replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""), "06010"},
        {"unknown version", replace("versaoDadosEnt=\"0.08\"", "versaoDadosEnt=\"9.99\""), "06010"},
        {"other taxpayer", replace("<CNPJ>11222333000181</CNPJ>", "<CNPJ>12345678000195</CNPJ>"), "06010"},
        {"no items", replace("<det nItem=\"1\">", "<detX nItem=\"1\">").replace(good.find("</det>") + 1, 3, "detX"), "06010"},
        {"bad quantity", replace("<qCom>1.0000</qCom>", "<qCom>um</qCom>"), "06010"},
        {"huge amounts", replace("<qCom>1.0000</qCom><vUnCom>654.320</vUnCom>",
                                 "<qCom>99999999.0000</qCom><vUnCom>999999999.99</vUnCom>"), "06010"},
        {"short payment", replace("<vMP>2000.00</vMP>", "<vMP>600.00</vMP>"), "06010"},
        {"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + good.substr(38), "06010"},
        {"other software house", replace("<CNPJ>16716114000172</CNPJ><signAC>", "<CNPJ>12345678000195</CNPJ><signAC>"), "06004"},
        {"other signature", replace(testSignature(), std::string(344, 'B')), "06004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = fields(sat.venda(kCode, c.sale));
        ASSERT_GE(f.size(), 6u);
        EXPECT_EQ(f[1], c.code);
        EXPECT_EQ(f[2], "1999");  // the device's generic rejection code, never "0000"
    }
    // Nothing was emitted by the refused sales.
    EXPECT_EQ(fields(sat.venda(kCode, good))[1], "06000");
    // The accepted sale must be number 000001; a higher one would mean that a refused sale had
    // used up a number.
    EXPECT_EQ(element(base64Decode(fields(sat.ultimaFiscal())[6]), "nCFe"), "000001");
}

TEST(BadInput, SaleWithoutAssociation) {
    Sat sat;
    // Activates without calling ready(), so no signature is associated yet, which is what 06003
    // reports.
    sat.ativar();
    EXPECT_EQ(fields(sat.venda(kCode, productionSale()))[1], "06003");
    // The activation end-to-end test needs no association.
    EXPECT_EQ(fields(sat.teste(kCode, activationSale()))[1], "09000");
}

TEST(BadInput, ActivationAndAssociationChecks) {
    Sat sat;
    // The refused attempts come before the good one, because an active device answers 04003
    // instead. This CNPJ ends in 80 where the right check digits are 81; further down, 99 takes
    // the place of kUfSp and 7 that of the last argument.
    EXPECT_EQ(fields(sat.ativar(kCode, "11222333000180"))[1], "04002");
    EXPECT_EQ(fields(sat.ativar(kCode, nullptr))[1], "04002");
    EXPECT_EQ(fields(sat.ativar("curto"))[1], "04099");
    EXPECT_EQ(fields(sat.ativar(kCode, kTaxpayer, 99))[1], "04099");
    EXPECT_EQ(fields(sat.ativar(kCode, kTaxpayer, kUfSp, 7))[1], "04099");
    ASSERT_EQ(fields(sat.ativar())[1], "04000");
    // The software house's 14 digits come first, then the taxpayer's. Dropping one digit leaves 27
    // of 28 and gives 13004, as does a wrong check digit (71 for 72). A valid CNPJ that is not the
    // activated taxpayer's gives 13007.
    const std::string both = std::string(kSoftwareHouse) + kTaxpayer;
    EXPECT_EQ(fields(sat.associar(kCode, both.substr(1)))[1], "13004");
    EXPECT_EQ(fields(sat.associar(kCode, std::string(kSoftwareHouse) + "12345678000195"))[1], "13007");
    EXPECT_EQ(fields(sat.associar(kCode, std::string("16716114000171") + kTaxpayer))[1], "13004");
    EXPECT_EQ(fields(sat.associar(kCode, both, std::string()))[1], "13003");
    // An absent signature is a different input from the empty one above but gets the same code.
    EXPECT_EQ(fields(sat.associar(kCode, both, std::nullopt))[1], "13003");
    auto f = fields(sat.associar(kCode, both, std::string("assinatura com espaços")));
    EXPECT_EQ(f[1], "13003");
    EXPECT_EQ(f[2], "1999");
    EXPECT_EQ(f[3], "Assinatura fora do padrão especificado");
}

TEST(BadInput, NetworkDocuments) {
    Sat sat;
    sat.ativar();
    struct Case {
        const char* doc;
        const char* code;
    };
    // The order matters: the last accepted entry, with proxy 2, is looked for in the state after
    // the loop, and entry 1 is sent again by its index. The refused ones include a missing proxy,
    // an unknown element, another root name, an address part of 300 (the limit is 255) and a port
    // of 99999 (the limit is 65535).
    const Case cases[] = {
        {kNetworkMin, "12000"},
        {"<config><tipoInter>WIFI</tipoInter><SSID>Loja &amp; Cia</SSID><seg>WPA-PERS</seg><codigo>k</codigo>"
         "<tipoLan>PPPoE</tipoLan><usuario>u</usuario><senha>s</senha><proxy>1</proxy><proxy_ip>10.0.0.1</proxy_ip>"
         "<proxy_porta>3128</proxy_porta><proxy_user>p</proxy_user><proxy_senha>q</proxy_senha></config>",
         "12000"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>2</proxy></config>", "12000"},
        {"", "12002"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan></config>", "12002"},
        {"<config><tipoInter>USB</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>", "12002"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>300.1.1.1</lanIP><lanMask>255.0.0.0</lanMask>"
         "<lanGW>10.0.0.1</lanGW><proxy>0</proxy></config>", "12002"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy><extra/></config>", "12002"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>", "12002"},
        {"<rede><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy></rede>", "12002"},
        {"<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>h</proxy_ip>"
         "<proxy_porta>99999</proxy_porta></config>", "12002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        auto f = fields(sat.rede(kCode, c.doc));
        EXPECT_EQ(f[1], c.code);
        if (std::string(c.code) == "12002") {
            // Only the start of the text is fixed; the full text is printed if the check fails.
            EXPECT_EQ(f[2].rfind("Dados fora do padrão a ser informado", 0), 0u) << f[2];
        }
    }
    // The last good configuration is the one the status shows; its passwords are not kept.
    EXPECT_NE(sat.dev.readState().find("rede.proxy=2"), std::string::npos);
    // This is the entry with passwords, so their absence from the state below proves something.
    // Its SSID is stored with the entity resolved to a plain &.
    ASSERT_EQ(fields(sat.rede(kCode, cases[1].doc))[1], "12000");
    EXPECT_EQ(fields(sat.status())[6], "PPPoE");
    std::string state = sat.dev.readState();
    EXPECT_NE(state.find("rede.SSID=Loja & Cia"), std::string::npos);
    EXPECT_EQ(state.find("rede.senha"), std::string::npos);
    EXPECT_EQ(state.find("rede.proxy_senha"), std::string::npos);
}

TEST(Timing, SlowActivationMakesOtherCallsWait) {
    Sat sat(false);
    // Makes the activation last half a second, long enough for a second call to arrive in the
    // middle of it.
    sat.dev.setStateValue("atrasoAtivacaoMs", "500");
    std::string activation;
    auto t0 = std::chrono::steady_clock::now();
    // The thread writes activation through a reference, so it may be read only after join().
    std::thread t([&] { activation = sat.ativar(); });
    // 150 ms gives the thread time to enter the call and leaves about 350 ms of the delay. The
    // second call must be turned away with 08098; had it been queued behind the activation, it
    // would end in 08000.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto busy = fields(sat.consultarSat());
    t.join();
    auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(fields(activation)[1], "04000");
    EXPECT_EQ(busy[1], "08098");
    EXPECT_EQ(busy[2], "SAT em processamento. Tente novamente.");
    EXPECT_GE(elapsed, std::chrono::milliseconds(500));
}

TEST(Timing, FrozenClockAndTheCancellationWindow) {
    Sat sat;
    const long long t = 1709634030;  // 2024-03-05 10:20:30
    // Set before ready(), because the dates in status fields 25 and 26, the frozen day and the
    // same day five years later, must come from this clock.
    sat.dev.setClock(t);
    sat.ready();
    auto f = fields(sat.status());
    EXPECT_EQ(f[17], "20240305102030");
    EXPECT_EQ(f[25], "20240305");
    EXPECT_EQ(f[26], "20290305");
    auto sale = fields(sat.venda(kCode, productionSale()));
    ASSERT_EQ(sale[1], "06000");
    EXPECT_EQ(sale[7], "20240305102030");
    // After CFe and the two digits of the state, positions 5 to 8 of the key are the year and
    // month, 24 and 03.
    EXPECT_EQ(sale[8].substr(5, 4), "2403");
    EXPECT_EQ(element(base64Decode(sale[6]), "hEmi"), "102030");

    // Only the last sale, only within 30 minutes, only once.
    sat.dev.setClock(t + 31 * 60);
    EXPECT_EQ(fields(sat.cancelar(kCode, sale[8].c_str(), cancellation(sale[8])))[1], "07002");
    // Going back to minute 29 reopens the window, so the refusals before the good request must
    // leave the sale untouched. A wrong key in the argument gives 07002, while a right one whose
    // document names another sale gives 07007.
    sat.dev.setClock(t + 29 * 60);
    EXPECT_EQ(fields(sat.cancelar(kCode, "CFe0", cancellation("CFe0")))[1], "07002");
    EXPECT_EQ(fields(sat.cancelar(kCode, sale[8].c_str(), cancellation("CFe0")))[1], "07007");
    auto c = fields(sat.cancelar(kCode, sale[8].c_str(), cancellation(sale[8])));
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[1], "07000");
    EXPECT_EQ(c[2], "0000");
    EXPECT_EQ(c[9], "654.32");
    std::string xml = base64Decode(c[6]);
    std::string why;
    EXPECT_TRUE(wellFormed(xml, &why)) << why;
    EXPECT_NE(xml.find("chCanc=\"" + sale[8] + "\""), std::string::npos);
    // The cancellation is a numbered document itself and takes the number after the sale's 000001.
    EXPECT_EQ(element(xml, "nCFe"), "000002");
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "07000");
    EXPECT_EQ(fields(sat.cancelar(kCode, sale[8].c_str(), cancellation(sale[8])))[1], "07002");
    // After a zero the status must no longer show the frozen day.
    sat.dev.setClock(0);
    EXPECT_NE(fields(sat.status())[17].substr(0, 8), "20240305");
}

TEST(Certificates, IcpBrasilActivationInTwoSteps) {
    Sat sat;
    // With 2 as last argument the activation stops halfway: the answer is 04006 with a certificate
    // request in field 5, and the device becomes active only when a matching certificate is
    // delivered.
    auto f = fields(sat.ativar(kCode, kTaxpayer, kUfSp, 2));
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], "04006");
    const std::string request = base64Decode(f[5]);
    std::string subject;
    EXPECT_TRUE(requestVerifies(request, &subject)) << request;
    EXPECT_NE(subject.find(kTaxpayer), std::string::npos) << subject;
    // The certificate is issued for this very request, which ties it to the device's key.
    const std::string certificate = TestAuthority::instance().issue(request);
    ASSERT_FALSE(certificate.empty());
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "19002");  // not activated yet
    // This and the next refusals must leave the pending request usable, since the right
    // certificate is accepted after them. One wrong activation code also stays below the three
    // that block the device.
    EXPECT_EQ(fields(sat.comunicar("codigo-errado", certificate.c_str()))[1], "05001");
    f = fields(sat.comunicar(kCode, "nao e certificado"));
    EXPECT_EQ(f[1], "05003");
    EXPECT_EQ(f[2], "Certificado inválido - não é um certificado X.509");
    // Not a base64 of an X.509 either.
    EXPECT_EQ(fields(sat.comunicar(kCode, "TUlJQ2VydGlmaWNhZG8gZGUgdGVzdGU="))[1], "05003");
    // A real certificate, but of another key.
    f = fields(sat.comunicar(kCode, TestAuthority::instance().certificatePem().c_str()));
    // The code is the same as for unreadable input, so the text in field 2 is what tells a
    // certificate of another key from something that is no certificate.
    EXPECT_EQ(f[1], "05003");
    EXPECT_EQ(f[2], "Certificado inválido - o certificado não é da chave deste SAT");
    EXPECT_EQ(fields(sat.comunicar(kCode, certificate.c_str()))[1], "05000");
    // 19003 where the same query gave 19002 before: the device is active now but has no fiscal
    // session yet.
    EXPECT_EQ(fields(sat.ultimaFiscal())[1], "19003");
    EXPECT_EQ(fields(sat.associar())[1], "13000");
}

}  // namespace
