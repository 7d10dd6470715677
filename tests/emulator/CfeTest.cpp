// The CF-e made from a sale: totals computed from the items, taxes, change, text.
#include "SatDevice.h"

#include <gtest/gtest.h>

namespace {

std::string multiItemSale(const std::string& encoding, const std::string& item1) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>" +
           std::string(kSoftwareHouse) + "</CNPJ><signAC>" + testSignature() +
           "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" + kTaxpayer +
           "</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit>"
           "<dest><CPF>52998224725</CPF><xNome>Cliente</xNome></dest>"
           "<det nItem=\"1\"><prod><cProd>10</cProd><xProd>" + item1 +
           "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>3.0000</qCom><vUnCom>1.99</vUnCom><indRegra>A</indRegra>"
           "<vDesc>0.50</vDesc></prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>"
           "</ICMS><PIS><PISAliq><CST>01</CST><vBC>5.47</vBC><pPIS>0.0165</pPIS></PISAliq></PIS><COFINS>"
           "<COFINSAliq><CST>01</CST><vBC>5.47</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS></imposto></det>"
           "<det nItem=\"2\"><prod><cProd>20</cProd><xProd>Item 2</xProd><CFOP>5102</CFOP><uCom>KG</uCom>"
           "<qCom>2.0000</qCom><vUnCom>10.005</vUnCom><indRegra>T</indRegra></prod><imposto><ICMS><ICMSSN102>"
           "<Orig>0</Orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS>"
           "<COFINSNT><CST>04</CST></COFINSNT></COFINS></imposto></det>"
           "<total><DescAcrEntr><vDescSubtot>1.00</vDescSubtot></DescAcrEntr></total>"
           "<pgto><MP><cMP>01</cMP><vMP>10.00</vMP></MP><MP><cMP>03</cMP><vMP>20.00</vMP><cAdmC>001</cAdmC></MP></pgto>"
           "<infAdic><infCpl>Obrigado &amp; volte sempre</infCpl></infAdic></infCFe></CFe>";
}

TEST(Cfe, TotalsTaxesAndChangeComeFromTheItems) {
    Sat sat;
    sat.ready();
    auto f = fields(sat.venda(kCode, multiItemSale("UTF-8", "Pão de açúcar")));
    // A sale's answer holds the key in field 8, the document in base64 in 6, the total in 9, the
    // buyer in 10 and the QR code signature in 11. An answer of another length stops the test
    // before those reads.
    ASSERT_EQ(f.size(), 12u) << f[1] << " " << (f.size() > 3 ? f[3] : "");
    ASSERT_EQ(f[1], "06000");
    const std::string xml = base64Decode(f[6]);
    std::string why;
    ASSERT_TRUE(wellFormed(xml, &why)) << why;
    // 3 x 1.99 = 5.97 - 0.50 = 5.47; 2 x 10.005 = 20.01; less 1.00 on the subtotal.
    EXPECT_EQ(element(xml, "vProd"), "5.97");
    // Both items have a vItem; the value expected is the first item's, so the lookup takes the
    // first match.
    EXPECT_EQ(element(xml, "vItem"), "5.47");
    EXPECT_EQ(element(xml, "vCFe"), "24.48");
    EXPECT_EQ(f[9], "24.48");
    // Payments of 10.00 + 20.00 less the total of 24.48.
    EXPECT_EQ(element(xml, "vTroco"), "5.52");
    // 18% of 5.47 less the item's share of the discount on the subtotal: 5.26 -> 0.95.
    EXPECT_EQ(element(xml, "vICMS"), "0.95");
    EXPECT_EQ(element(xml, "vPIS"), "0.09");   // 1.65% of 5.47
    EXPECT_EQ(element(xml, "vCOFINS"), "0.42"); // 7.6% of 5.47
    // Looking inside ICMSTot gives the sums instead of the first item's values: 5.97 + 20.01 =
    // 25.98 before discounts. Its vDesc holds the item's own 0.50, not the 1.00 on the subtotal.
    const std::string tot = element(xml, "ICMSTot");
    EXPECT_EQ(element(tot, "vProd"), "25.98");
    EXPECT_EQ(element(tot, "vDesc"), "0.50");
    // The discount on the subtotal is shared by the items' values: 1.00 x 5.47 / 25.48 = 0.21,
    // the last item takes the rest.
    const size_t second = xml.find("<det nItem=\"2\">");
    ASSERT_NE(second, std::string::npos);
    // Cutting the document at the second item lets each lookup see its own share. The shares must
    // add up to the discount: 0.21 + 0.79 = 1.00.
    EXPECT_EQ(element(xml.substr(0, second), "vRatDesc"), "0.21");
    EXPECT_EQ(element(xml.substr(second), "vRatDesc"), "0.79");
    EXPECT_EQ(element(xml.substr(second), "vRatAcr"), "0.00");
    EXPECT_EQ(element(xml, "cRegTrib"), "1");  // an item of the simplified regime
    EXPECT_EQ(f[10], "52998224725");
    EXPECT_NE(xml.find("<xProd>Pão de açúcar</xProd>"), std::string::npos);
    EXPECT_NE(xml.find("<infCpl>Obrigado &amp; volte sempre</infCpl>"), std::string::npos);
    EXPECT_EQ(element(xml, "numeroCaixa"), "001");
    EXPECT_EQ(element(xml, "nserieSAT"), "900000001");
    // The key has 47 characters, CFe and 44 digits, so position 46 is the last one, the check
    // digit.
    EXPECT_EQ(element(xml, "cDV"), f[8].substr(46));
    EXPECT_EQ(element(xml, "assinaturaQRCODE"), f[11]);
}

// In UTF-8 the byte E3 opens a three-byte sequence, but an o follows it, so the second text cannot
// be valid UTF-8 and is read as Windows-1252, where E3 is ã and 80 is the euro sign. The escape E3
// ends at the o only because o is no hex digit; a letter from a to f would be drawn into it.
TEST(Cfe, EightBitSalesDeclaredAsSuchArriveAsUtf8) {
    Sat sat;
    sat.ready();
    // "Pão" in Windows-1252, as the program sends its texts.
    auto f = fields(sat.teste(kCode, multiItemSale("windows-1252", "P\xE3o")));
    ASSERT_EQ(f[1], "09000");
    // The end-to-end test returns its document in field 5, one place earlier than a sale.
    const std::string xml = base64Decode(f[5]);
    EXPECT_TRUE(validUtf8(xml));
    EXPECT_NE(xml.find("<xProd>Pão</xProd>"), std::string::npos);
    // The program sends these bytes under a UTF-8 declaration; real devices take them, so does this one.
    f = fields(sat.teste(kCode, multiItemSale("UTF-8", "P\xE3o \x80 5")));
    ASSERT_EQ(f[1], "09000");
    EXPECT_NE(base64Decode(f[5]).find("<xProd>Pão € 5</xProd>"), std::string::npos);
    // Valid UTF-8 stays UTF-8.
    f = fields(sat.teste(kCode, multiItemSale("UTF-8", "Pão")));
    ASSERT_EQ(f[1], "09000");
    EXPECT_NE(base64Decode(f[5]).find("<xProd>Pão</xProd>"), std::string::npos);
}

TEST(Cfe, ItemTextIsCopiedAsTextOnly) {
    Sat sat;
    sat.ready();
    // Text shaped like a marker, escaped markup and the answer's own separator must all come back
    // unchanged. The | cannot split the answer, because the document travels in base64.
    auto f = fields(sat.teste(kCode, productionSale(kTaxpayer, "@RATEIO@ &lt;b&gt; | x")));
    ASSERT_EQ(f[1], "09000");
    const std::string xml = base64Decode(f[5]);
    EXPECT_TRUE(wellFormed(xml));
    EXPECT_EQ(element(xml, "xProd"), "@RATEIO@ &lt;b&gt; | x");
    EXPECT_EQ(element(xml, "vRatDesc"), "0.00");
}

TEST(Cfe, NumbersFollowOneAnotherAndTestsDoNotCount) {
    Sat sat;
    sat.ready();
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        // A sale and an end-to-end test alternate: if the test took a number, the second sale
        // would get 000003 instead of 000002.
        auto f = fields(sat.venda(kCode, productionSale()));
        ASSERT_EQ(f[1], "06000");
        EXPECT_EQ(element(base64Decode(f[6]), "nCFe"), "00000" + std::to_string(i + 1));
        keys.push_back(f[8]);
        EXPECT_EQ(fields(sat.teste(kCode, productionSale()))[7], "000000");
    }
    EXPECT_NE(keys[0], keys[1]);
    // The number starts at position 34 of the key, after CFe (3), state (2), year and month (4),
    // CNPJ (14), model (2) and serial number (9).
    EXPECT_EQ(keys[2].substr(34, 6), "000003");
}

}  // namespace
