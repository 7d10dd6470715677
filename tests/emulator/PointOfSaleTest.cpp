// What a point-of-sale developer rehearses against the device: rounding rules, the
// development kit's values, rejection codes and both answer layouts, service items, calls
// from several threads and a host that changes its working folder.
#include "SatDevice.h"

#include <gtest/gtest.h>

#include <barrier>
#include <dlfcn.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Plain text, not an encoded signature. The same constant goes into the association call and into
// the signAC of kitSale, so the sale carries what was registered.
const char* kKitSignature = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";

// A sale of the test taxpayer with the given items, total group and payment.
std::string sale(const std::string& items, const std::string& total = "<total/>",
                 const std::string& payment = "1000.00", const std::string& indRat = "N",
                 const std::string& sh = kSoftwareHouse, const std::string& sig = testSignature()) {
    // The arguments are pasted in unescaped, so items and total must already be well-formed XML.
    // The default payment of 1000.00 covers the small sales here; a test of short payment passes
    // its own.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>" + sh +
           "</CNPJ><signAC>" + sig + "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" + kTaxpayer +
           "</CNPJ><IE>111111111111</IE><IM>123123</IM><cRegTribISSQN>3</cRegTribISSQN><indRatISSQN>" + indRat +
           "</indRatISSQN></emit><dest/>" + items + total + "<pgto><MP><cMP>01</cMP><vMP>" + payment +
           "</vMP></MP></pgto></infCFe></CFe>";
}

const char* kNoContributions =
    "<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS>";

// n becomes nItem, which item() later searches for, so it must be unique within a sale. The
// default ICMS40 group holds no rate.
std::string goods(int n, const std::string& qCom, const std::string& vUnCom, const std::string& rule,
                  const std::string& icms = "<ICMS40><Orig>0</Orig><CST>40</CST></ICMS40>") {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod><cProd>" + std::to_string(n) +
           "</cProd><xProd>Produto</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>" + qCom + "</qCom><vUnCom>" +
           vUnCom + "</vUnCom><indRegra>" + rule + "</indRegra></prod><imposto><ICMS>" + icms + "</ICMS>" +
           kNoContributions + "</imposto></det>";
}

// The quantity is fixed at one, so vUnCom is also the item's value. The ISSQN group stands where
// goods() puts ICMS; the deduction lowers the taxable base, not the amount to pay.
std::string service(int n, const std::string& vUnCom, const std::string& deduction, const std::string& rate) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod><cProd>S" + std::to_string(n) +
           "</cProd><xProd>Instalação</xProd><CFOP>5933</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + vUnCom +
           "</vUnCom><indRegra>A</indRegra></prod><imposto><ISSQN><vDeducISSQN>" + deduction +
           "</vDeducISSQN><vAliq>" + rate +
           "</vAliq><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ><cServTribMun>1401</cServTribMun>"
           "<cNatOp>01</cNatOp><indIncFisc>2</indIncFisc></ISSQN>" +
           kNoContributions + "</imposto></det>";
}

// Field 6 holds the Base64 document in a sale's 12-field answer. A refusal has five or six fields
// and gives an empty string instead of an out-of-range read. The answer of teste does not fit
// here: its document is in field 5.
std::string cfeOf(const std::vector<std::string>& f) { return f.size() > 6 ? base64Decode(f[6]) : std::string(); }

// Cuts out one item, so that looking up a name found in several items, such as vRatDesc, reads the
// wanted one. The closing quote in the search text keeps item 1 from matching item 10; an absent
// item gives an empty string.
std::string item(const std::string& xml, int n) {
    const std::string open = "<det nItem=\"" + std::to_string(n) + "\">";
    auto b = xml.find(open);
    if (b == std::string::npos) return {};
    return xml.substr(b, xml.find("</det>", b) - b);
}

TEST(PointOfSale, RuleTTruncatesTheItemValue) {
    Sat sat;
    sat.ready();
    // 0.3450 x 15.99 = 5.51655: "T" gives 5.51, "A" 5.52.
    auto f = fields(sat.venda(kCode, sale(goods(1, "0.3450", "15.99", "T"))));
    ASSERT_EQ(f[1], "06000") << f[3];
    EXPECT_EQ(element(cfeOf(f), "vProd"), "5.51");
    EXPECT_EQ(f[9], "5.51");
    f = fields(sat.venda(kCode, sale(goods(1, "0.3450", "15.99", "A"))));
    ASSERT_EQ(f[1], "06000") << f[3];
    EXPECT_EQ(element(cfeOf(f), "vProd"), "5.52");
    EXPECT_EQ(f[9], "5.52");
}

// The recorded real sale of the standard's development kit.
std::string kitSale() {
    // The indentation and line breaks are part of the case: the device has to accept
    // pretty-printed input, unlike the compact text from sale(). The payment equals the total of
    // 2.00, so no change is due.
    return std::string("<?xml version=\"1.0\"?>\n<CFe>\n  <infCFe versaoDadosEnt=\"0.06\">\n    <ide>\n"
                       "      <CNPJ>16716114000172</CNPJ>\n      <signAC>") +
           kKitSignature +
           "</signAC>\n      <numeroCaixa>002</numeroCaixa>\n    </ide>\n    <emit>\n"
           "      <CNPJ>11222333000181</CNPJ>\n      <IE>149626224113</IE>\n      <IM>123123</IM>\n"
           "      <cRegTribISSQN>3</cRegTribISSQN>\n      <indRatISSQN>N</indRatISSQN>\n    </emit>\n    <dest/>\n"
           "    <det nItem=\"1\">\n      <prod>\n        <cProd>7894321722016</cProd>\n"
           "        <xProd>TODDYNHO 200 ML</xProd>\n        <CFOP>5102</CFOP>\n        <uCom>UN</uCom>\n"
           "        <qCom>1.0000</qCom>\n        <vUnCom>2.00</vUnCom>\n        <indRegra>A</indRegra>\n"
           "      </prod>\n      <imposto>\n        <ICMS>\n          <ICMSSN102>\n            <Orig>0</Orig>\n"
           "            <CSOSN>500</CSOSN>\n          </ICMSSN102>\n        </ICMS>\n        <PIS>\n"
           "          <PISSN>\n            <CST>49</CST>\n          </PISSN>\n        </PIS>\n        <COFINS>\n"
           "          <COFINSSN>\n            <CST>49</CST>\n          </COFINSSN>\n        </COFINS>\n"
           "      </imposto>\n    </det>\n    <total/>\n    <pgto>\n      <MP>\n        <cMP>01</cMP>\n"
           "        <vMP>2.00</vMP>\n      </MP>\n    </pgto>\n  </infCFe>\n</CFe>\n";
}

TEST(PointOfSale, TheDevelopmentKitsValuesAreAccepted) {
    Sat sat;
    ASSERT_EQ(fields(sat.ativar())[1], "04000");
    // The signed value is two 14-digit CNPJs in a row: the software house's, the same as in the
    // ide group of kitSale, then the taxpayer's.
    auto f = fields(sat.associar(kCode, std::string("16716114000172") + kTaxpayer, std::string(kKitSignature)));
    EXPECT_EQ(f[1], "13000") << f[3];
    f = fields(sat.venda(kCode, kitSale()));
    ASSERT_EQ(f[1], "06000") << f[3];
    const std::string xml = cfeOf(f);
    EXPECT_EQ(element(xml, "signAC"), kKitSignature);
    EXPECT_EQ(f[9], "2.00");
    // The kit's text is not a signature for another software house.
    f = fields(sat.associar(kCode, std::string("12345678000195") + kTaxpayer, std::string(kKitSignature)));
    EXPECT_EQ(f[1], "13003");
}

TEST(PointOfSale, ContentErrorsCarryARejectionCode) {
    Sat sat;
    sat.ready();
    auto f = fields(sat.venda(kCode, sale(goods(1, "1.0000", "5.00", "A"), "<total/>", "1.00")));
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], "06010");
    EXPECT_EQ(f[2], "1999");
    EXPECT_EQ(f[3], "Erro de validação do conteúdo - pagamentos somam 1.00, menos que o total 5.00");
    // The last digit is 1 where the valid CNPJ ends in 2, so its check digit fails.
    f = fields(sat.associar(kCode, std::string("16716114000171") + kTaxpayer));
    EXPECT_EQ(f[1], "13004");
    EXPECT_EQ(f[2], "1999");
    // Argument and document name the same key, so the refusal is not about a mismatch between
    // them.
    f = fields(sat.cancelar(kCode, "CFe1", cancellation("CFe1")));
    EXPECT_EQ(f[1], "07002");
    EXPECT_EQ(f[2], "1999");
    // Refusals that are not about the content keep "0000".
    f = fields(sat.venda("codigo-errado", productionSale()));
    EXPECT_EQ(f[1], "06001");
    EXPECT_EQ(f[2], "0000");
}

// Under "gravado" an answer without a document has five fields: the four-digit code is left out,
// the message moves from field 3 to field 2 and a rejection code goes into its text. An issued
// sale or cancellation keeps 12 fields, so the code in field 1 has to be checked before the rest
// is indexed.
TEST(PointOfSale, TheRecordedLayoutLeavesTheFourDigitFieldToEmittedDocuments) {
    Sat sat;
    sat.dev.setStateValue("formatoResposta", "gravado");
    ASSERT_EQ(fields(sat.ativar())[1], "04000");
    auto f = fields(sat.associar());
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], "13000");
    EXPECT_EQ(f[2], "Assinatura do AC registrada");
    f = fields(sat.venda(kCode, sale(goods(1, "1.0000", "5.00", "A"), "<total/>", "1.00")));
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], "06010");
    EXPECT_EQ(f[2], "Erro de validação do conteúdo - rejeição 1999: pagamentos somam 1.00, menos que o total 5.00");
    f = fields(sat.venda(kCode, productionSale()));
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[1], "06000");
    EXPECT_EQ(f[2], "0000");
    // The arguments are read from the sale's answer before the assignment replaces f, so f[8]
    // still holds the sale's key during the call.
    f = fields(sat.cancelar(kCode, f[8].c_str(), cancellation(f[8])));
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[1], "07000");
    EXPECT_EQ(f[2], "0000");
    // The default layout is back when the setting goes.
    sat.dev.setStateValue("formatoResposta", "padrao");
    f = fields(sat.associar());
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[2], "0000");
}

// Items of 100.00 and 50.00 less 5.00 give 145.00 under both settings; only the split moves, and
// the tax bases with it.
TEST(PointOfSale, ServiceItemsTakeTheirIssqnAndTheSubtotalDiscountFollowsIndRatIssqn) {
    Sat sat;
    sat.ready();
    const std::string items = service(1, "100.00", "10.00", "5.00") +
                              goods(2, "1.0000", "50.00", "A",
                                    "<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>");
    const std::string discount = "<total><DescAcrEntr><vDescSubtot>5.00</vDescSubtot></DescAcrEntr></total>";

    // "N": the services take no share; the goods item takes all 5.00.
    auto f = fields(sat.venda(kCode, sale(items, discount, "200.00", "N")));
    ASSERT_EQ(f[1], "06000") << f[3];
    std::string xml = cfeOf(f);
    std::string s = item(xml, 1), g = item(xml, 2);
    EXPECT_EQ(element(s, "vRatDesc"), "0.00");
    EXPECT_EQ(element(s, "vBC"), "90.00");  // 100.00 less the deduction of 10.00
    EXPECT_EQ(element(s, "vISSQN"), "4.50");
    EXPECT_EQ(element(s, "cNatOp"), "01");
    EXPECT_EQ(element(g, "vRatDesc"), "5.00");
    EXPECT_EQ(element(g, "vICMS"), "8.10");  // 18% of 45.00
    std::string iss = element(xml, "ISSQNtot");
    EXPECT_EQ(element(iss, "vBC"), "90.00");
    EXPECT_EQ(element(iss, "vISS"), "4.50");
    EXPECT_EQ(element(element(xml, "ICMSTot"), "vProd"), "50.00");
    EXPECT_EQ(element(element(xml, "ICMSTot"), "vICMS"), "8.10");
    EXPECT_EQ(f[9], "145.00");

    // "S": 5.00 x 100/150 = 3.33 on the service, 1.67 on the goods.
    f = fields(sat.venda(kCode, sale(items, discount, "200.00", "S")));
    ASSERT_EQ(f[1], "06000") << f[3];
    xml = cfeOf(f);
    s = item(xml, 1);
    g = item(xml, 2);
    EXPECT_EQ(element(s, "vRatDesc"), "3.33");
    // 100.00 less the deduction of 10.00 and the share of 3.33; 5% of that is 4.3335, shown as
    // 4.33.
    EXPECT_EQ(element(s, "vBC"), "86.67");
    EXPECT_EQ(element(s, "vISSQN"), "4.33");
    EXPECT_EQ(element(g, "vRatDesc"), "1.67");
    EXPECT_EQ(element(g, "vICMS"), "8.70");  // 18% of 48.33
    EXPECT_EQ(f[9], "145.00");
}

TEST(PointOfSale, FourThreadsOnOneFunctionEachReadTheirOwnAnswer) {
    Sat sat;
    auto consultar = sat.dev.fn<char* (*)(int)>("ConsultarSAT");
    constexpr int kThreads = 4, kRounds = 20;
    // Each round meets twice, after the calls and after the copies, so no thread starts its next
    // call while another still reads its pointer. All four must reach both points in every round
    // or the others wait forever, which is why a wrong answer is noted and the loop goes on.
    std::barrier sync(kThreads);
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // The ranges are separate, from 100000-100019 up to 400000-400019, so no session
                // number repeats and each answer shows whose it is.
                const int session = 100000 * (t + 1) + i;
                const char* a = consultar(session);
                // Every thread has called before any reads: a shared buffer would hold
                // another thread's answer by now, or be freed.
                sync.arrive_and_wait();
                const std::string mine = a ? a : "";
                auto f = fields(mine);
                // 08098 passes as well as 08000, but either must come with the caller's own
                // session number.
                if (f[0] != std::to_string(session) || (f[1] != "08000" && f[1] != "08098"))
                    errors[t] += "session " + std::to_string(session) + " got " + mine + "\n";
                sync.arrive_and_wait();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(errors[t], "") << "thread " << t;
}

TEST(PointOfSale, AHostThatChangesItsWorkingFolderKeepsTheSameDevice) {
    Sat sat;
    sat.ready();
    const fs::path libraryFolder = sat.dev.folder();
    const fs::path elsewhere = libraryFolder.string() + "-elsewhere";
    fs::create_directories(elsewhere);
    const fs::path before = fs::current_path();
    // While a library is loaded, dlopen of the same file returns the existing instance, so it is
    // unloaded first to make the relative path count.
    sat.dev.unload();

    // Loaded by a relative path, as a host may do, then the host moves.
    fs::current_path(libraryFolder.parent_path());
    const std::string relative = "./" + libraryFolder.filename().string() + "/" + DeviceLoader::libraryName();
    void* h = dlopen(relative.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    // The move comes after loading and before the first call, so a state path resolved against the
    // working folder at call time would point to the wrong place.
    fs::current_path(elsewhere);
    auto lastFiscal = reinterpret_cast<char* (*)(int, char*)>(dlsym(h, "ConsultarUltimaSessaoFiscal"));
    char code[] = "codigo-123";
    // Copied into a string before dlclose, since the pointer comes from the library and may not
    // outlive it.
    const std::string a = lastFiscal(424242, code);
    dlclose(h);
    fs::current_path(before);

    // A device that was never activated would answer 19002 here.
    EXPECT_EQ(fields(a)[1], "19003") << a;  // still the activated device, no sale yet
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove_all(elsewhere);
    sat.dev.load();
    // The answer given through the second handle is found again after the reload, which shows that
    // both instances used the same stored state.
    EXPECT_EQ(sat.numeroSessao(kCode, 424242), a);
}

}  // namespace
