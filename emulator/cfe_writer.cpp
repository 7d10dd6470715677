/*
 * Builds the XML of sales and cancellations by joining strings, in the exact bytes that are later
 * signed. The two public writers assemble the infCFe from shared blocks for identity and emitter,
 * with items, totals and payments added for a sale; wrapDocument then puts the declaration, root
 * and signature around it. Element values are escaped by tag, and attribute values taken from the
 * request by canonicalAttribute. Computed amounts come in cents and go through money, while
 * quantities, rates and codes are repeated as the sale wrote them. No state is kept, but a changed
 * order or an extra space changes what is signed.
 */
#include "cfe_writer.h"

#include "text.h"

namespace satemu {

// A carriage return is written as a reference because an XML parser would turn a raw one into a
// line feed, and the text would no longer match its signature. Quotes need no escape between tags.
std::string canonicalText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break;
        default: out += c;
        }
    }
    return out;
}

// A parser turns raw tabs and line breaks in an attribute into spaces, so they are written as
// references here, unlike in canonicalText. The > stays as it is, as canonical XML wants.
std::string canonicalAttribute(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// For fixed-width fields: 42 with width 6 gives 000042; a longer number keeps only its last digits
// and a negative one becomes zeros.
std::string pad(long long v, int width) {
    std::string s = std::to_string(v < 0 ? 0 : v);
    while (static_cast<int>(s.size()) < width) s = "0" + s;
    return s.substr(s.size() - width);
}

// <name>value</name>, the value escaped.
std::string tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + canonicalText(value) + "</" + name + ">";
}

std::string money(const std::string& name, int64_t cents) { return tag(name, formatCents(cents)); }

// The taxpayer's registration as the authority would give it to the device.
std::string emitterBlock(const Emitted& e, const std::string& ie, const std::string& im, const std::string& cRegTrib,
                         const std::string& cRegTribISSQN, const std::string& indRat) {
    std::string x = "<emit>" + tag("CNPJ", e.cnpj) + tag("xNome", "CONTRIBUINTE DE TESTE DO SAT SIMULADO") +
                    tag("xFant", "SAT SIMULADO") + "<enderEmit>" + tag("xLgr", "RUA DO TESTE") + tag("nro", "100") +
                    tag("xBairro", "CENTRO") + tag("xMun", "SAO PAULO") + tag("CEP", "01001000") + "</enderEmit>" +
                    tag("IE", ie);
    // These fields are left out when empty; a cancellation passes the last three empty, so only IE
    // and perhaps IM remain.
    if (!im.empty()) x += tag("IM", im);
    if (!cRegTrib.empty()) x += tag("cRegTrib", cRegTrib);
    if (!cRegTribISSQN.empty()) x += tag("cRegTribISSQN", cRegTribISSQN);
    if (!indRat.empty()) x += tag("indRatISSQN", indRat);
    return x + "</emit>";
}

std::string ideBlock(const Emitted& e, const std::string& cnpj, const std::string& signAC, const std::string& caixa,
                     bool withAmbient) {
    // cDV repeats the last digit of the key, at index 43, so the key must be complete before this
    // block is written.
    std::string x = "<ide>" + tag("cUF", pad(e.uf, 2)) + tag("cNF", pad(e.cNF, 6)) + tag("mod", "59") +
                    tag("nserieSAT", e.serial) + tag("nCFe", pad(e.number, 6)) + tag("dEmi", e.dEmi) +
                    tag("hEmi", e.hEmi) + tag("cDV", e.key.substr(43));
    if (withAmbient) x += tag("tpAmb", e.test ? "2" : "1");
    return x + tag("CNPJ", cnpj) + tag("signAC", signAC) + tag("assinaturaQRCODE", e.qrSignature) +
           tag("numeroCaixa", caixa) + "</ide>";
}

// The prefix names both the element and its fields: PIS gives pPIS and vPIS. A tax by percentage
// has vBC, one by quantity has qBCProd, and with both empty only the CST is written and value is
// ignored.
std::string contribution(const std::string& prefix, const SaleItemText::Contribution& t, int64_t value) {
    std::string x = "<" + prefix + "><" + t.group + ">" + tag("CST", t.cst);
    if (!t.vBC.empty()) x += tag("vBC", t.vBC) + tag("p" + prefix, t.rate) + money("v" + prefix, value);
    else if (!t.qBCProd.empty()) x += tag("qBCProd", t.qBCProd) + tag("vAliqProd", t.vAliqProd) + money("v" + prefix, value);
    return x + "</" + t.group + "></" + prefix + ">";
}

std::string item(const SaleItemText& t, const ItemInput& in, const ItemMoney& m) {
    std::string p = "<prod>" + tag("cProd", t.cProd);
    if (!t.cEAN.empty()) p += tag("cEAN", t.cEAN);
    p += tag("xProd", t.xProd);
    if (!t.NCM.empty()) p += tag("NCM", t.NCM);
    if (!t.CEST.empty()) p += tag("CEST", t.CEST);
    p += tag("CFOP", t.CFOP) + tag("uCom", t.uCom) + tag("qCom", t.qCom) + tag("vUnCom", t.vUnCom) +
         money("vProd", m.vProd) + tag("indRegra", t.indRegra);
    // The flags decide, not the amounts, so a discount of zero whose flag is set is still written.
    if (t.hasDiscount) p += money("vDesc", m.vDesc);
    if (t.hasOther) p += money("vOutro", m.vOutro);
    p += money("vItem", m.vItem) + money("vRatDesc", m.vRatDesc) + money("vRatAcr", m.vRatAcr) + "</prod>";

    std::string i = "<imposto>";
    if (t.vItem12741) i += tag("vItem12741", *t.vItem12741);
    // An item carries either ISSQN or ICMS, never both; PIS and COFINS follow in either case.
    if (in.issqn) {
        i += "<ISSQN>" + money("vDeducISSQN", in.issqn->deductionCents) + money("vBC", m.vBCISSQN) +
             tag("vAliq", t.vAliq) + money("vISSQN", m.vISSQN);
        if (!t.cMunFG.empty()) i += tag("cMunFG", t.cMunFG);
        if (!t.cListServ.empty()) i += tag("cListServ", t.cListServ);
        if (!t.cServTribMun.empty()) i += tag("cServTribMun", t.cServTribMun);
        i += tag("cNatOp", t.cNatOp) + tag("indIncFisc", t.indIncFisc) + "</ISSQN>";
    } else {
        i += "<ICMS><" + t.icmsGroup + ">" + tag("Orig", t.orig);
        i += t.csosn.empty() ? tag("CST", t.cst) : tag("CSOSN", t.csosn);
        if (!t.pICMS.empty()) i += tag("pICMS", t.pICMS) + money("vICMS", m.vICMS);
        i += "</" + t.icmsGroup + "></ICMS>";
    }
    i += contribution("PIS", t.pis, m.vPIS) + contribution("COFINS", t.cofins, m.vCOFINS) + "</imposto>";
    return "<det nItem=\"" + canonicalAttribute(t.number) + "\">" + p + i + "</det>";
}

}  // namespace

std::string writeSaleInfCfe(const Sale& s, const SaleMoney& m, const Emitted& e) {
    // Attributes in canonical order.
    std::string x = "<infCFe Id=\"CFe" + e.key + "\" versao=\"0.08\" versaoDadosEnt=\"" +
                    canonicalAttribute(s.versaoDadosEnt) + "\" versaoSB=\"" + e.versaoSB + "\">";
    x += ideBlock(e, s.softwareHouseCnpj, s.signAC, s.numeroCaixa, true);
    x += emitterBlock(e, s.ie, s.im, e.cRegTrib, s.cRegTribISSQN, s.indRatISSQN);
    if (!s.hasDest) {
        x += "<dest></dest>";
    } else {
        x += "<dest>";
        if (!s.destCnpj.empty()) x += tag("CNPJ", s.destCnpj);
        else if (!s.destCpf.empty()) x += tag("CPF", s.destCpf);
        if (!s.destName.empty()) x += tag("xNome", s.destName);
        x += "</dest>";
    }
    // The three lists run in parallel: index k is the same item as text, as input and as computed
    // money, so they must have equal length.
    for (size_t k = 0; k < s.items.size(); ++k) x += item(s.items[k], s.money.items[k], m.items[k]);
    x += "<total><ICMSTot>" + money("vICMS", m.vICMS) + money("vProd", m.vProd) + money("vDesc", m.vDesc) +
         money("vPIS", m.vPIS) + money("vCOFINS", m.vCOFINS) + money("vPISST", 0) + money("vCOFINSST", 0) +
         money("vOutro", m.vOutro) + "</ICMSTot>";
    if (m.hasServices)
        x += "<ISSQNtot>" + money("vBC", m.vBCISSQN) + money("vISS", m.vISS) + money("vPIS", m.vPISServ) +
             money("vCOFINS", m.vCOFINSServ) + money("vPISST", 0) + money("vCOFINSST", 0) + "</ISSQNtot>";
    x += money("vCFe", m.vCFe);
    // A non-zero discount wins; otherwise the increase is written, even when it is zero.
    if (s.hasSubtotalAdjustment)
        x += "<DescAcrEntr>" +
             (s.money.subtotalDiscountCents ? money("vDescSubtot", s.money.subtotalDiscountCents)
                                            : money("vAcresSubtot", s.money.subtotalIncreaseCents)) +
             "</DescAcrEntr>";
    if (s.vCFeLei12741) x += tag("vCFeLei12741", *s.vCFeLei12741);
    x += "</total><pgto>";
    for (size_t k = 0; k < s.payments.size(); ++k) {
        x += "<MP>" + tag("cMP", s.payments[k].cMP) + money("vMP", s.money.paymentsCents[k]);
        if (!s.payments[k].cAdmC.empty()) x += tag("cAdmC", s.payments[k].cAdmC);
        x += "</MP>";
    }
    x += money("vTroco", m.change) + "</pgto>";
    if (s.infCpl) x += "<infAdic>" + tag("infCpl", *s.infCpl) + "</infAdic>";
    return x + "</infCFe>";
}

// The date and time at the top are those of the cancelled sale; those of the cancellation itself
// stand in the ide block.
std::string writeCancellationInfCfe(const Cancellation& c, const CancelledSale& sale, const Emitted& e) {
    std::string x = "<infCFe Id=\"CFe" + e.key + "\" chCanc=\"" + canonicalAttribute(c.chCanc) + "\" versao=\"0.08\">" +
                    tag("dEmi", sale.dEmi) + tag("hEmi", sale.hEmi);
    x += ideBlock(e, c.softwareHouseCnpj, c.signAC, c.numeroCaixa, false);
    x += emitterBlock(e, sale.ie, sale.im, "", "", "");
    // Fourteen characters mean a CNPJ; another length is written as a CPF.
    if (sale.destDoc.empty()) x += "<dest></dest>";
    else x += "<dest>" + tag(sale.destDoc.size() == 14 ? "CNPJ" : "CPF", sale.destDoc) + "</dest>";
    return x + "<total>" + tag("vCFe", sale.vCFe) + "</total><infAdic></infAdic></infCFe>";
}

// The infCfe must go in untouched, since the signature is made over that very text.
std::string wrapDocument(const char* root, const std::string& infCfe, const std::string& signature) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root + ">" + infCfe + signature + "</" +
           root + ">";
}

}  // namespace satemu
