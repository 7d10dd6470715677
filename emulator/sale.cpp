/*
 * Turns the XML a point of sale sends into a Sale or a Cancellation, refusing at the first rule
 * that is broken. parseDocument checks the root and hands back infCFe as a reference into the
 * caller's XmlDocument, and small helpers then fetch elements, texts and numbers from that tree.
 * Item data goes two ways: the text as sent goes into SaleItemText, the parsed number into the
 * money model the calculator takes. The sections are read in a fixed order, so a document with
 * several errors is refused for the one met first. The `where` strings carry the path shown in the
 * refusal.
 */
#include "sale.h"

#include "text.h"
#include "xml.h"

namespace satemu {

namespace {

// refuse must not return, since the missing child would be dereferenced right after it; other
// checks here lean on it in the same way. The reference points into the parsed tree and lives only
// as long as the XmlDocument.
const XmlElement& need(const XmlElement& parent, const char* name, const std::string& where) {
    const XmlElement* c = parent.child(name);
    if (!c) refuse("falta o elemento " + std::string(name) + " em " + where);
    return *c;
}

// An element that is present but empty passes and gives an empty text, so callers that need
// content check for it themselves.
const std::string& needText(const XmlElement& parent, const char* name, const std::string& where) {
    return need(parent, name, where).text;
}

int64_t decimalOf(const std::string& t, const std::string& where) {
    int64_t v = 0;
    if (!parseDecimal(t, v)) refuse("valor inválido em " + where + ": \"" + t + "\"");
    // The bound is 10,000,000,000,000 in the units parseDecimal gives. A value at the bound can
    // still be multiplied by about 900,000 before it overflows 64 bits.
    if (v > 1000000000LL * 10000) refuse("valor fora da faixa em " + where);
    return v;
}

// The element's name is added to the path for the number check: "vDesc" under "det 2" is reported
// as "det 2/vDesc".
int64_t needDecimal(const XmlElement& parent, const char* name, const std::string& where) {
    return decimalOf(needText(parent, name, where), where + "/" + name);
}

void digits(const std::string& v, size_t size, const std::string& what) {
    if (v.size() != size || !allDigits(v)) refuse(what + " inválido");
}

// Shared by the sale and the cancellation, so both hold ide to the same rules. numeroCaixa stays
// text and keeps its leading zeros: "001" passes and "1" is refused.
void readIde(const XmlElement& ide, std::string& cnpj, std::string& signAC, std::string& caixa) {
    cnpj = needText(ide, "CNPJ", "ide");
    if (cnpj.size() != 14 || !allDigits(cnpj)) refuse("CNPJ da software house deve ter 14 dígitos");
    signAC = needText(ide, "signAC", "ide");
    if (signAC.empty() || signAC.size() > 344) refuse("signAC deve ter de 1 a 344 caracteres");
    caixa = needText(ide, "numeroCaixa", "ide");
    if (caixa.size() != 3 || !allDigits(caixa)) refuse("numeroCaixa deve ter 3 dígitos");
}

// The returned element belongs to `doc`, so the caller must keep `doc` alive and unchanged while
// it reads.
const XmlElement& parseDocument(std::string_view bytes, XmlDocument& doc, const char* rootName) {
    std::string err;
    // A point of sale that sends 8-bit text under a UTF-8 declaration is read as
    // Windows-1252, as real devices accept it.
    if (!parseXml(bytes, doc, err, true)) refuse("XML malformado: " + err);
    // The root name is what tells the two documents apart, as both carry an infCFe inside.
    if (doc.root.name != rootName) refuse(std::string("elemento raiz deve ser ") + rootName);
    const XmlElement* inf = doc.root.child("infCFe");
    if (!inf) refuse("falta o elemento infCFe");
    return *inf;
}

// PIS or COFINS of one item: `prefix` is "PIS" or "COFINS".
void readContribution(const XmlElement& imposto, const std::string& prefix, const std::string& where,
                      SaleItemText::Contribution& text, Contribution& value) {
    // Element names are built from `prefix`. With "PIS", the subgroup may be PISAliq, the rate is
    // read from pPIS, and refusals name "det 1/PIS/PISAliq".
    const XmlElement& group = need(imposto, prefix.c_str(), where);
    // Checked before children[0] is taken, which would not exist in an empty group.
    if (group.children.size() != 1) refuse("grupo " + prefix + " deve ter um só subgrupo em " + where);
    const XmlElement& g = *group.children[0];
    const std::string gw = where + "/" + prefix + "/" + g.name;
    text.group = g.name;
    text.cst = needText(g, "CST", gw);
    if (text.cst.size() != 2 || !allDigits(text.cst)) refuse("CST inválido em " + gw);
    const std::string rate = "p" + prefix;
    // Rate form: the base goes through toCents, while the rate stays in the units of decimalOf.
    auto byRate = [&] {
        text.vBC = needText(g, "vBC", gw);
        text.rate = needText(g, rate.c_str(), gw);
        value.baseCents = toCents(decimalOf(text.vBC, gw + "/vBC"));
        value.rate = decimalOf(text.rate, gw + "/" + rate);
    };
    // Quantity form: both numbers stay in the units of decimalOf, with no step to cents.
    auto byQuantity = [&] {
        text.qBCProd = needText(g, "qBCProd", gw);
        text.vAliqProd = needText(g, "vAliqProd", gw);
        value.quantity = decimalOf(text.qBCProd, gw + "/qBCProd");
        value.amountPerUnit = decimalOf(text.vAliqProd, gw + "/vAliqProd");
    };
    if (g.name == prefix + "Aliq") {
        value.kind = ContributionKind::Aliq;
        byRate();
    } else if (g.name == prefix + "Qtde") {
        value.kind = ContributionKind::Qtde;
        byQuantity();
    } else if (g.name == prefix + "NT") {
        // NT and SN carry no amounts, so only the kind is set and the numbers in `value` keep
        // their defaults.
        value.kind = ContributionKind::NT;
    } else if (g.name == prefix + "SN") {
        value.kind = ContributionKind::SN;
    } else if (g.name == prefix + "Outr") {
        value.kind = ContributionKind::Outr;
        // Outr comes in either form, and the absence of vBC selects the quantity form. A group
        // with neither form is therefore refused for its missing qBCProd.
        value.byQuantity = !g.child("vBC");
        if (value.byQuantity) byQuantity();
        else byRate();
    } else {
        refuse("grupo " + gw + " não suportado");
    }
}

void readIcms(const XmlElement& imposto, const std::string& where, SaleItemText& t, ItemInput& in) {
    const XmlElement& icms = need(imposto, "ICMS", where);
    if (icms.children.size() != 1) refuse("grupo ICMS deve ter um só subgrupo em " + where);
    const XmlElement& g = *icms.children[0];
    const std::string gw = where + "/ICMS/" + g.name;
    t.icmsGroup = g.name;
    t.orig = needText(g, "Orig", gw);
    if (t.orig.size() != 1 || !allDigits(t.orig)) refuse("Orig inválido em " + gw);
    // The two families use different codes: a CST of two digits here, a CSOSN of three digits
    // below. Only the one that applies is filled and the other text stays empty.
    if (g.name == "ICMS00" || g.name == "ICMS40") {
        t.cst = needText(g, "CST", gw);
        if (t.cst.size() != 2 || !allDigits(t.cst)) refuse("CST inválido em " + gw);
        in.icms = g.name == "ICMS00" ? IcmsKind::Icms00 : IcmsKind::Icms40;
    } else if (g.name == "ICMSSN102" || g.name == "ICMSSN900") {
        t.csosn = needText(g, "CSOSN", gw);
        if (t.csosn.size() != 3 || !allDigits(t.csosn)) refuse("CSOSN inválido em " + gw);
        in.icms = g.name == "ICMSSN102" ? IcmsKind::IcmsSn102 : IcmsKind::IcmsSn900;
    } else {
        refuse("grupo " + gw + " não suportado");
    }
    // The rate is required for these two groups only. For ICMS40 and ICMSSN102 a pICMS is not
    // read, and icmsRate keeps its default.
    if (in.icms == IcmsKind::Icms00 || in.icms == IcmsKind::IcmsSn900) {
        t.pICMS = needText(g, "pICMS", gw);
        in.icmsRate = decimalOf(t.pICMS, gw + "/pICMS");
    }
}

void readIssqn(const XmlElement& g, const std::string& where, SaleItemText& t, ItemInput& in) {
    const std::string gw = where + "/ISSQN";
    Issqn tax;
    // The deduction is required, so an item without one must still send the element with a zero
    // value.
    tax.deductionCents = toCents(needDecimal(g, "vDeducISSQN", gw));
    t.vAliq = needText(g, "vAliq", gw);
    tax.rate = decimalOf(t.vAliq, gw + "/vAliq");
    // The three optional texts stay empty when absent, but a value that is present must have the
    // right form.
    if (const std::string* v = g.childText("cMunFG")) {
        digits(*v, 7, "cMunFG em " + gw);
        t.cMunFG = *v;
    }
    if (const std::string* v = g.childText("cListServ")) {
        if (v->empty() || v->size() > 5) refuse("cListServ inválido em " + gw);
        t.cListServ = *v;
    }
    if (const std::string* v = g.childText("cServTribMun")) {
        if (v->empty() || v->size() > 20) refuse("cServTribMun inválido em " + gw);
        t.cServTribMun = *v;
    }
    t.cNatOp = needText(g, "cNatOp", gw);
    digits(t.cNatOp, 2, "cNatOp em " + gw);
    t.indIncFisc = needText(g, "indIncFisc", gw);
    if (t.indIncFisc != "1" && t.indIncFisc != "2") refuse("indIncFisc deve ser 1 ou 2 em " + gw);
    // Set together at the end, so that an ISSQN item reaches the calculator with no ICMS kind
    // beside its service tax.
    in.icms = IcmsKind::None;
    in.issqn = tax;
}

void readItem(const XmlElement& det, int expectedNumber, Sale& sale) {
    SaleItemText t;
    ItemInput in;
    const std::string* n = det.attr("nItem");
    // Compared as text, so the first item must say "1" and "01" is refused. Items must come in
    // order from 1, with no gap or repeat.
    if (!n || *n != std::to_string(expectedNumber))
        refuse("det deve ter nItem=\"" + std::to_string(expectedNumber) + "\"");
    t.number = *n;
    const std::string where = "det " + *n;
    const XmlElement& prod = need(det, "prod", where);
    // This loop proves that the five elements exist and are not empty, which is why the lines
    // below dereference prod.child(...) directly. A name taken out of the list would need its own
    // check.
    for (const char* f : {"cProd", "xProd", "CFOP", "uCom", "indRegra"})
        if (needText(prod, f, where).empty()) refuse(std::string(f) + " vazio em " + where);
    t.cProd = prod.child("cProd")->text;
    t.xProd = prod.child("xProd")->text;
    // The size is in bytes: 120 characters of up to four UTF-8 bytes each make 480.
    if (t.xProd.size() > 120 * 4) refuse("xProd longo demais em " + where);
    if (const std::string* v = prod.childText("cEAN")) t.cEAN = *v;
    if (const std::string* v = prod.childText("NCM")) t.NCM = *v;
    if (const std::string* v = prod.childText("CEST")) t.CEST = *v;
    t.CFOP = prod.child("CFOP")->text;
    digits(t.CFOP, 4, "CFOP em " + where);
    t.uCom = prod.child("uCom")->text;
    t.indRegra = prod.child("indRegra")->text;
    if (t.indRegra != "A" && t.indRegra != "T") refuse("indRegra deve ser A ou T em " + where);
    // The check above leaves only A and T, so whatever is not T here is A and rounds half up.
    in.rule = t.indRegra == "T" ? Rounding::Truncate : Rounding::HalfUp;
    t.qCom = needText(prod, "qCom", where);
    t.vUnCom = needText(prod, "vUnCom", where);
    in.quantity = decimalOf(t.qCom, where + "/qCom");
    in.unitPrice = decimalOf(t.vUnCom, where + "/vUnCom");
    if (in.quantity <= 0) refuse("qCom deve ser positivo em " + where);
    // The flag records that the element was sent, not that it has an amount: a vDesc of zero still
    // sets hasDiscount. vOutro works the same way.
    if (prod.child("vDesc")) {
        t.hasDiscount = true;
        in.discountCents = toCents(needDecimal(prod, "vDesc", where));
    }
    if (prod.child("vOutro")) {
        t.hasOther = true;
        in.otherCents = toCents(needDecimal(prod, "vOutro", where));
    }

    const XmlElement& imposto = need(det, "imposto", where);
    if (const std::string* lei = imposto.childText("vItem12741")) {
        // Called only for its refusals; the number is dropped and the text is kept as sent.
        decimalOf(*lei, where + "/vItem12741");
        t.vItem12741 = *lei;
    }
    const XmlElement* issqn = imposto.child("ISSQN");
    // An item with neither tax goes on to readIcms, which refuses it for the missing ICMS.
    if (issqn && imposto.child("ICMS")) refuse("item com ICMS e ISSQN em " + where);
    if (issqn) readIssqn(*issqn, where, t, in);
    else readIcms(imposto, where, t, in);
    readContribution(imposto, "PIS", where, t.pis, in.pis);
    readContribution(imposto, "COFINS", where, t.cofins, in.cofins);
    // Both lists grow together, so items[k] and money.items[k] describe the same det. Code that
    // adds or removes an item must touch both.
    sale.items.push_back(std::move(t));
    sale.money.items.push_back(in);
}

}  // namespace

// The texts are copied out of `doc`, so the returned Sale does not depend on the parsed tree that
// dies with this call.
Sale parseSale(std::string_view bytes) {
    Sale s;
    XmlDocument doc;
    const XmlElement& inf = parseDocument(bytes, doc, "CFe");
    const std::string* ver = inf.attr("versaoDadosEnt");
    if (!ver) refuse("falta o atributo versaoDadosEnt");
    if (*ver != "0.06" && *ver != "0.07" && *ver != "0.08") refuse("versaoDadosEnt não suportada: " + *ver);
    s.versaoDadosEnt = *ver;

    readIde(need(inf, "ide", "infCFe"), s.softwareHouseCnpj, s.signAC, s.numeroCaixa);

    const XmlElement& emit = need(inf, "emit", "infCFe");
    s.emitterCnpj = needText(emit, "CNPJ", "emit");
    s.ie = needText(emit, "IE", "emit");
    if (s.ie.size() < 2 || s.ie.size() > 14 || !allDigits(s.ie)) refuse("IE do emitente inválida");
    if (const std::string* im = emit.childText("IM")) {
        if (im->empty() || im->size() > 15 || !allDigits(*im)) refuse("IM do emitente inválida");
        s.im = *im;
    }
    if (const std::string* c = emit.childText("cRegTribISSQN")) {
        // The size is tested first, so the character comparison sees exactly one character, from 1
        // to 6.
        if (c->size() != 1 || (*c)[0] < '1' || (*c)[0] > '6') refuse("cRegTribISSQN inválido");
        s.cRegTribISSQN = *c;
    }
    if (const std::string* c = emit.childText("indRatISSQN")) {
        if (*c != "S" && *c != "N") refuse("indRatISSQN deve ser S ou N");
        s.indRatISSQN = *c;
    }
    // Must follow the reading of indRatISSQN. When that element is absent the text is empty, which
    // counts the same as N.
    s.money.serviceItemsShare = s.indRatISSQN == "S";

    // An empty dest element is treated as no recipient at all, so hasDest stays false.
    if (const XmlElement* dest = inf.child("dest"); dest && !dest->children.empty()) {
        s.hasDest = true;
        // A CPF is looked at only when there is no CNPJ. Neither is required: a dest that holds
        // just xNome is accepted.
        if (const std::string* cnpj = dest->childText("CNPJ")) {
            if (!isCnpj(*cnpj)) refuse("CNPJ do destinatário inválido");
            s.destCnpj = *cnpj;
        } else if (const std::string* cpf = dest->childText("CPF")) {
            if (!isCpf(*cpf)) refuse("CPF do destinatário inválido");
            s.destCpf = *cpf;
        }
        if (const std::string* nome = dest->childText("xNome")) {
            if (nome->empty() || nome->size() > 60 * 4) refuse("xNome do destinatário inválido");
            s.destName = *nome;
        }
    }

    auto dets = inf.childrenNamed("det");
    if (dets.empty()) refuse("a venda não tem itens");
    if (dets.size() > 500) refuse("mais de 500 itens");
    // Index 0 must carry nItem 1. The limit of 500 above keeps the cast to int well within range.
    for (size_t k = 0; k < dets.size(); ++k) readItem(*dets[k], static_cast<int>(k + 1), s);

    if (const XmlElement* total = inf.child("total")) {
        if (const XmlElement* da = total->child("DescAcrEntr")) {
            s.hasSubtotalAdjustment = true;
            if (da->child("vDescSubtot"))
                s.money.subtotalDiscountCents = toCents(needDecimal(*da, "vDescSubtot", "DescAcrEntr"));
            else if (da->child("vAcresSubtot"))
                s.money.subtotalIncreaseCents = toCents(needDecimal(*da, "vAcresSubtot", "DescAcrEntr"));
            else
                refuse("DescAcrEntr sem vDescSubtot nem vAcresSubtot");
        }
        if (const std::string* l = total->childText("vCFeLei12741")) {
            decimalOf(*l, "total/vCFeLei12741");
            s.vCFeLei12741 = *l;
        }
    }

    const XmlElement& pgto = need(inf, "pgto", "infCFe");
    auto mps = pgto.childrenNamed("MP");
    if (mps.empty()) refuse("a venda não tem meio de pagamento");
    for (const XmlElement* mp : mps) {
        Payment p;
        p.cMP = needText(*mp, "cMP", "MP");
        static const char* const kMeans[] = {"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"};
        bool known = false;
        for (const char* m : kMeans) known = known || p.cMP == m;
        if (!known) refuse("cMP inválido: " + p.cMP);
        // The amount goes only into the money model, and Payment keeps the texts. Both lists get
        // one entry per MP, so the same index means the same payment.
        s.money.paymentsCents.push_back(toCents(needDecimal(*mp, "vMP", "MP")));
        if (const std::string* adm = mp->childText("cAdmC")) p.cAdmC = *adm;
        s.payments.push_back(std::move(p));
    }

    if (const XmlElement* ad = inf.child("infAdic")) {
        if (const std::string* cpl = ad->childText("infCpl")) {
            // Counted in bytes as for xProd: 5000 characters of up to four bytes make 20,000.
            if (cpl->size() > 5000 * 4) refuse("infCpl longo demais");
            s.infCpl = *cpl;
        }
    }
    return s;
}

Cancellation parseCancellation(std::string_view bytes) {
    Cancellation c;
    XmlDocument doc;
    const XmlElement& inf = parseDocument(bytes, doc, "CFeCanc");
    const std::string* ch = inf.attr("chCanc");
    if (!ch) refuse("falta o atributo chCanc");
    c.chCanc = *ch;
    readIde(need(inf, "ide", "infCFe"), c.softwareHouseCnpj, c.signAC, c.numeroCaixa);
    return c;
}

}  // namespace satemu
