#include "cfe.h"

#include "text.h"
#include "xml.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace satemu {

namespace {

struct Refused {
    std::string why;
};

[[noreturn]] void refuse(const std::string& why) { throw Refused{why}; }

std::string pad(long long v, int width) {
    std::string s = std::to_string(v < 0 ? 0 : v);
    while (static_cast<int>(s.size()) < width) s = "0" + s;
    return s.substr(s.size() - width);
}

std::string tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + xmlEscape(value) + "</" + name + ">";
}

const XmlElement& need(const XmlElement& parent, const char* name, const std::string& where) {
    const XmlElement* c = parent.child(name);
    if (!c) refuse("falta o elemento " + std::string(name) + " em " + where);
    return *c;
}

const std::string& needText(const XmlElement& parent, const char* name, const std::string& where) {
    return need(parent, name, where).text;
}

int64_t needDecimal(const XmlElement& parent, const char* name, const std::string& where) {
    int64_t v = 0;
    const std::string& t = needText(parent, name, where);
    if (!parseDecimal(t, v)) refuse("valor inválido em " + where + "/" + name + ": \"" + t + "\"");
    if (v > 1000000000LL * 10000) refuse("valor fora da faixa em " + where + "/" + name);
    return v;
}

// Amounts above this many cents are refused: sums of them stay far from overflowing.
constexpr long double kMaxCents = 1e13L;

int64_t roundCents(long double x) {
    if (!(x < kMaxCents)) refuse("valor fora da faixa");
    return static_cast<int64_t>(std::floor(x + 0.5L + 1e-9L));
}

// Product of two values of 1/10000, in cents, rounded half up.
int64_t productCents(int64_t a, int64_t b) {
    return roundCents(static_cast<long double>(a) * static_cast<long double>(b) / 1000000.0L);
}

// Cents times a rate of 1/10000 divided by `div`, rounded half up.
int64_t rateCents(int64_t cents, int64_t rate, long double div) {
    return roundCents(static_cast<long double>(cents) * static_cast<long double>(rate) / 10000.0L / div);
}

// The share of `amount` that `part` of `whole` takes, rounded down.
int64_t share(int64_t amount, int64_t part, int64_t whole) {
    return static_cast<int64_t>(static_cast<long double>(amount) * static_cast<long double>(part) /
                                static_cast<long double>(whole));
}

int64_t toCents(int64_t tenThousandths) { return (tenThousandths + 50) / 100; }

std::string randomBytes(std::string_view seed, size_t n) {
    std::string out, block(seed);
    int i = 0;
    while (out.size() < n) {
        block = sha256(block + std::to_string(i++));
        out += block;
    }
    return out.substr(0, n);
}

int randomCnf() {
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<int>(gen() % 1000000);
}

std::string signature(const std::string& infCFe, const std::string& id, const State& st) {
    std::string digest = base64Encode(sha256(infCFe));
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
           "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
           "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
           "<Reference URI=\"#" + id + "\"><Transforms>"
           "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
           "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
           "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>"
           "<SignatureValue>" + base64Encode(randomBytes(digest + st.serial, 256)) + "</SignatureValue>"
           "<KeyInfo><X509Data><X509Certificate>" + base64Encode(randomBytes("certificado " + st.serial, 600)) +
           "</X509Certificate></X509Data></KeyInfo></Signature>";
}

// The taxpayer's registration as the authority would give it to the device.
std::string emitterBlock(const State& st, const std::string& ie, const std::string& im, const std::string& cRegTrib,
                         const std::string& cRegTribISSQN, const std::string& indRat) {
    std::string e = "<emit>" + tag("CNPJ", st.cnpj) + tag("xNome", "CONTRIBUINTE DE TESTE DO SAT SIMULADO") +
                    tag("xFant", "SAT SIMULADO") + "<enderEmit>" + tag("xLgr", "RUA DO TESTE") + tag("nro", "100") +
                    tag("xBairro", "CENTRO") + tag("xMun", "SAO PAULO") + tag("CEP", "01001000") + "</enderEmit>" +
                    tag("IE", ie);
    if (!im.empty()) e += tag("IM", im);
    if (!cRegTrib.empty()) e += tag("cRegTrib", cRegTrib);
    if (!cRegTribISSQN.empty()) e += tag("cRegTribISSQN", cRegTribISSQN);
    if (!indRat.empty()) e += tag("indRatISSQN", indRat);
    return e + "</emit>";
}

void checkIde(const XmlElement& ide, Emission& r) {
    r.softwareHouseCnpj = needText(ide, "CNPJ", "ide");
    if (r.softwareHouseCnpj.size() != 14 || !allDigits(r.softwareHouseCnpj))
        refuse("CNPJ da software house deve ter 14 dígitos");
    r.signAC = needText(ide, "signAC", "ide");
    if (r.signAC.empty() || r.signAC.size() > 344) refuse("signAC deve ter de 1 a 344 caracteres");
    const std::string& caixa = needText(ide, "numeroCaixa", "ide");
    if (caixa.size() != 3 || !allDigits(caixa)) refuse("numeroCaixa deve ter 3 dígitos");
}

std::string destBlock(const XmlElement* dest, std::string& doc) {
    if (!dest || dest->children.empty()) return "<dest/>";
    std::string out = "<dest>";
    if (const std::string* cnpj = dest->childText("CNPJ")) {
        if (!isCnpj(*cnpj)) refuse("CNPJ do destinatário inválido");
        doc = *cnpj;
        out += tag("CNPJ", *cnpj);
    } else if (const std::string* cpf = dest->childText("CPF")) {
        if (!isCpf(*cpf)) refuse("CPF do destinatário inválido");
        doc = *cpf;
        out += tag("CPF", *cpf);
    }
    if (const std::string* nome = dest->childText("xNome")) {
        if (nome->empty() || nome->size() > 60 * 4) refuse("xNome do destinatário inválido");
        out += tag("xNome", *nome);
    }
    return out + "</dest>";
}

struct ItemTotals {
    int64_t vProd = 0, vDesc = 0, vOutro = 0, vItem = 0, vICMS = 0, vPIS = 0, vCOFINS = 0;
    bool simples = false;
};

// PIS or COFINS of one item: `prefix` is "PIS" or "COFINS".
std::string contribution(const XmlElement& imposto, const std::string& prefix, int64_t vItem, int64_t& value) {
    const XmlElement& group = need(imposto, prefix.c_str(), "imposto");
    if (group.children.size() != 1) refuse("grupo " + prefix + " deve ter um só subgrupo");
    const XmlElement& g = *group.children[0];
    const std::string where = prefix + "/" + g.name;
    const std::string& cst = needText(g, "CST", where);
    if (cst.size() != 2 || !allDigits(cst)) refuse("CST inválido em " + where);
    std::string out = "<" + prefix + "><" + g.name + ">" + tag("CST", cst);
    const std::string rate = "p" + prefix;
    const std::string v = "v" + prefix;
    auto byRate = [&] {
        int64_t base = needDecimal(g, "vBC", where);
        int64_t p = needDecimal(g, rate.c_str(), where);
        value = rateCents(toCents(base), p, 1.0L);
        out += tag("vBC", g.child("vBC")->text) + tag(rate, g.child(rate.c_str())->text) + tag(v, formatCents(value));
    };
    auto byQuantity = [&] {
        int64_t q = needDecimal(g, "qBCProd", where);
        int64_t a = needDecimal(g, "vAliqProd", where);
        value = productCents(q, a);
        out += tag("qBCProd", g.child("qBCProd")->text) + tag("vAliqProd", g.child("vAliqProd")->text) +
               tag(v, formatCents(value));
    };
    value = 0;
    if (g.name == prefix + "Aliq") byRate();
    else if (g.name == prefix + "Qtde") byQuantity();
    else if (g.name == prefix + "NT" || g.name == prefix + "SN") {
    } else if (g.name == prefix + "Outr") {
        if (g.child("vBC")) byRate();
        else byQuantity();
    } else {
        refuse("grupo " + where + " não suportado");
    }
    (void)vItem;
    return out + "</" + g.name + "></" + prefix + ">";
}

std::string item(const XmlElement& det, int expectedNumber, ItemTotals& t) {
    const std::string* n = det.attr("nItem");
    if (!n || *n != std::to_string(expectedNumber)) refuse("det deve ter nItem=\"" + std::to_string(expectedNumber) + "\"");
    const std::string where = "det " + *n;
    const XmlElement& prod = need(det, "prod", where);
    for (const char* f : {"cProd", "xProd", "CFOP", "uCom", "indRegra"})
        if (needText(prod, f, where).empty()) refuse(std::string(f) + " vazio em " + where);
    const std::string& xProd = prod.child("xProd")->text;
    if (xProd.size() > 120 * 4) refuse("xProd longo demais em " + where);
    const std::string& cfop = prod.child("CFOP")->text;
    if (cfop.size() != 4 || !allDigits(cfop)) refuse("CFOP inválido em " + where);
    const std::string& regra = prod.child("indRegra")->text;
    if (regra != "A" && regra != "T") refuse("indRegra deve ser A ou T em " + where);
    int64_t q = needDecimal(prod, "qCom", where);
    int64_t vu = needDecimal(prod, "vUnCom", where);
    if (q <= 0) refuse("qCom deve ser positivo em " + where);
    t.vProd = productCents(q, vu);
    t.vDesc = 0;
    t.vOutro = 0;
    int64_t v = 0;
    if (prod.child("vDesc")) {
        v = needDecimal(prod, "vDesc", where);
        t.vDesc = toCents(v);
    }
    if (prod.child("vOutro")) {
        v = needDecimal(prod, "vOutro", where);
        t.vOutro = toCents(v);
    }
    t.vItem = t.vProd - t.vDesc + t.vOutro;
    if (t.vItem < 0) refuse("desconto maior que o valor do item em " + where);

    std::string p = "<prod>" + tag("cProd", prod.child("cProd")->text);
    if (const std::string* ean = prod.childText("cEAN")) p += tag("cEAN", *ean);
    p += tag("xProd", xProd);
    if (const std::string* ncm = prod.childText("NCM")) p += tag("NCM", *ncm);
    if (const std::string* cest = prod.childText("CEST")) p += tag("CEST", *cest);
    p += tag("CFOP", cfop) + tag("uCom", prod.child("uCom")->text) + tag("qCom", prod.child("qCom")->text) +
         tag("vUnCom", prod.child("vUnCom")->text) + tag("vProd", formatCents(t.vProd)) + tag("indRegra", regra);
    if (prod.child("vDesc")) p += tag("vDesc", formatCents(t.vDesc));
    if (prod.child("vOutro")) p += tag("vOutro", formatCents(t.vOutro));
    p += tag("vItem", formatCents(t.vItem));
    // The share of a discount or increase on the subtotal is filled in later.
    p += "@RATEIO@</prod>";

    const XmlElement& imposto = need(det, "imposto", where);
    std::string i = "<imposto>";
    if (const std::string* lei = imposto.childText("vItem12741")) {
        int64_t tmp;
        if (!parseDecimal(*lei, tmp)) refuse("vItem12741 inválido em " + where);
        i += tag("vItem12741", *lei);
    }
    if (imposto.child("ISSQN")) refuse("grupo ISSQN não suportado por este SAT simulado (" + where + ")");
    const XmlElement& icms = need(imposto, "ICMS", where);
    if (icms.children.size() != 1) refuse("grupo ICMS deve ter um só subgrupo em " + where);
    const XmlElement& g = *icms.children[0];
    const std::string gw = where + "/ICMS/" + g.name;
    const std::string& orig = needText(g, "Orig", gw);
    if (orig.size() != 1 || !allDigits(orig)) refuse("Orig inválido em " + gw);
    i += "<ICMS><" + g.name + ">" + tag("Orig", orig);
    t.vICMS = 0;
    if (g.name == "ICMS00" || g.name == "ICMS40") {
        const std::string& cst = needText(g, "CST", gw);
        if (cst.size() != 2 || !allDigits(cst)) refuse("CST inválido em " + gw);
        i += tag("CST", cst);
        if (g.name == "ICMS00") {
            int64_t pIcms = needDecimal(g, "pICMS", gw);
            t.vICMS = rateCents(t.vItem, pIcms, 100.0L);
            i += tag("pICMS", g.child("pICMS")->text) + tag("vICMS", formatCents(t.vICMS));
        }
    } else if (g.name == "ICMSSN102" || g.name == "ICMSSN900") {
        t.simples = true;
        const std::string& csosn = needText(g, "CSOSN", gw);
        if (csosn.size() != 3 || !allDigits(csosn)) refuse("CSOSN inválido em " + gw);
        i += tag("CSOSN", csosn);
        if (g.name == "ICMSSN900") {
            int64_t pIcms = needDecimal(g, "pICMS", gw);
            t.vICMS = rateCents(t.vItem, pIcms, 100.0L);
            i += tag("pICMS", g.child("pICMS")->text) + tag("vICMS", formatCents(t.vICMS));
        }
    } else {
        refuse("grupo " + gw + " não suportado");
    }
    i += "</" + g.name + "></ICMS>";
    i += contribution(imposto, "PIS", t.vItem, t.vPIS);
    i += contribution(imposto, "COFINS", t.vItem, t.vCOFINS);
    i += "</imposto>";
    return "<det nItem=\"" + *n + "\">" + p + i + "</det>";
}

std::string qrSignatureFor(const std::string& key, const std::string& dhEmi, const std::string& vCFe,
                           const std::string& doc, const State& st) {
    return base64Encode(randomBytes(key + "|" + dhEmi + "|" + vCFe + "|" + doc + "|" + st.serial, 256));
}

std::string versaoSB(const State& st) {
    std::string v;
    for (char c : st.softwareVersion)
        if (c >= '0' && c <= '9') v += c;
    return v.size() == 6 ? v : "010000";
}

const XmlElement& parseDocument(std::string_view bytes, XmlDocument& doc, const char* rootName) {
    std::string err;
    if (!parseXml(bytes, doc, err)) refuse("XML malformado: " + err);
    if (doc.root.name != rootName) refuse(std::string("elemento raiz deve ser ") + rootName);
    const XmlElement* inf = doc.root.child("infCFe");
    if (!inf) refuse("falta o elemento infCFe");
    return *inf;
}

}  // namespace

std::string accessKey(int uf, const DateTime& t, const std::string& cnpj, const std::string& serial,
                      long long number, int cNF) {
    std::string k = pad(uf, 2) + pad(t.year % 100, 2) + pad(t.month, 2) + cnpj + "59" + serial + pad(number, 6) +
                    pad(cNF, 6);
    return k + std::to_string(accessKeyCheckDigit(k));
}

Emission makeCfe(std::string_view sale, const State& st, const DateTime& now, long long number) {
    Emission r;
    if (sale.size() > kMaxSaleBytes) {
        r.tooLarge = true;
        r.error = "documento maior que 1.500KB";
        return r;
    }
    try {
        XmlDocument doc;
        const XmlElement& inf = parseDocument(sale, doc, "CFe");
        const std::string* ver = inf.attr("versaoDadosEnt");
        if (!ver) refuse("falta o atributo versaoDadosEnt");
        if (*ver != "0.06" && *ver != "0.07" && *ver != "0.08") refuse("versaoDadosEnt não suportada: " + *ver);

        checkIde(need(inf, "ide", "infCFe"), r);
        const std::string& caixa = inf.child("ide")->child("numeroCaixa")->text;

        const XmlElement& emit = need(inf, "emit", "infCFe");
        const std::string& cnpj = needText(emit, "CNPJ", "emit");
        if (cnpj != st.cnpj) refuse("CNPJ do emitente difere do CNPJ do contribuinte ativado");
        r.ie = needText(emit, "IE", "emit");
        if (r.ie.size() < 2 || r.ie.size() > 14 || !allDigits(r.ie)) refuse("IE do emitente inválida");
        if (const std::string* im = emit.childText("IM")) {
            if (im->empty() || im->size() > 15 || !allDigits(*im)) refuse("IM do emitente inválida");
            r.im = *im;
        }
        std::string cRegTribISSQN, indRat;
        if (const std::string* c = emit.childText("cRegTribISSQN")) {
            if (c->size() != 1 || (*c)[0] < '1' || (*c)[0] > '6') refuse("cRegTribISSQN inválido");
            cRegTribISSQN = *c;
        }
        if (const std::string* c = emit.childText("indRatISSQN")) {
            if (*c != "S" && *c != "N") refuse("indRatISSQN deve ser S ou N");
            indRat = *c;
        }

        std::string dest = destBlock(inf.child("dest"), r.destDoc);

        auto dets = inf.childrenNamed("det");
        if (dets.empty()) refuse("a venda não tem itens");
        if (dets.size() > 500) refuse("mais de 500 itens");
        std::vector<std::string> items;
        std::vector<ItemTotals> totals;
        ItemTotals sum;
        bool simples = false;
        for (size_t k = 0; k < dets.size(); ++k) {
            ItemTotals t;
            items.push_back(item(*dets[k], static_cast<int>(k + 1), t));
            totals.push_back(t);
            sum.vProd += t.vProd;
            sum.vDesc += t.vDesc;
            sum.vOutro += t.vOutro;
            sum.vItem += t.vItem;
            sum.vICMS += t.vICMS;
            sum.vPIS += t.vPIS;
            sum.vCOFINS += t.vCOFINS;
            simples = simples || t.simples;
        }
        r.cRegTrib = simples ? "1" : "3";

        // Discount or increase on the subtotal, shared among the items by their values.
        const XmlElement* totalIn = inf.child("total");
        int64_t descSub = 0, acresSub = 0;
        std::string descAcr, lei12741;
        if (totalIn) {
            if (const XmlElement* da = totalIn->child("DescAcrEntr")) {
                if (da->child("vDescSubtot")) descSub = toCents(needDecimal(*da, "vDescSubtot", "DescAcrEntr"));
                else if (da->child("vAcresSubtot")) acresSub = toCents(needDecimal(*da, "vAcresSubtot", "DescAcrEntr"));
                else refuse("DescAcrEntr sem vDescSubtot nem vAcresSubtot");
                descAcr = "<DescAcrEntr>" + (descSub ? tag("vDescSubtot", formatCents(descSub))
                                                     : tag("vAcresSubtot", formatCents(acresSub))) +
                          "</DescAcrEntr>";
            }
            if (const std::string* l = totalIn->childText("vCFeLei12741")) {
                int64_t tmp;
                if (!parseDecimal(*l, tmp)) refuse("vCFeLei12741 inválido");
                lei12741 = *l;
            }
        }
        if (descSub > sum.vItem) refuse("desconto sobre o subtotal maior que o subtotal");
        int64_t restDesc = descSub, restAcr = acresSub;
        for (size_t k = 0; k < items.size(); ++k) {
            int64_t d = 0, a = 0;
            if (k + 1 == items.size()) {
                d = restDesc;
                a = restAcr;
            } else if (sum.vItem > 0) {
                d = share(descSub, totals[k].vItem, sum.vItem);
                a = share(acresSub, totals[k].vItem, sum.vItem);
            }
            restDesc -= d;
            restAcr -= a;
            std::string rateio = tag("vRatDesc", formatCents(d)) + tag("vRatAcr", formatCents(a));
            items[k].replace(items[k].rfind("@RATEIO@"), 8, rateio);
        }
        int64_t vCFe = sum.vItem - descSub + acresSub;
        r.vCFe = formatCents(vCFe);

        const XmlElement& pgto = need(inf, "pgto", "infCFe");
        auto mps = pgto.childrenNamed("MP");
        if (mps.empty()) refuse("a venda não tem meio de pagamento");
        int64_t paid = 0;
        std::string pg = "<pgto>";
        for (const XmlElement* mp : mps) {
            const std::string& c = needText(*mp, "cMP", "MP");
            static const char* const kMeans[] = {"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"};
            bool known = false;
            for (const char* m : kMeans) known = known || c == m;
            if (!known) refuse("cMP inválido: " + c);
            int64_t v = toCents(needDecimal(*mp, "vMP", "MP"));
            paid += v;
            pg += "<MP>" + tag("cMP", c) + tag("vMP", formatCents(v));
            if (const std::string* adm = mp->childText("cAdmC")) pg += tag("cAdmC", *adm);
            pg += "</MP>";
        }
        if (paid < vCFe) refuse("pagamentos somam " + formatCents(paid) + ", menos que o total " + r.vCFe);
        pg += tag("vTroco", formatCents(paid - vCFe)) + "</pgto>";

        std::string infAdic;
        if (const XmlElement* ad = inf.child("infAdic")) {
            if (const std::string* cpl = ad->childText("infCpl")) {
                if (cpl->size() > 5000 * 4) refuse("infCpl longo demais");
                infAdic = "<infAdic>" + tag("infCpl", *cpl) + "</infAdic>";
            }
        }

        int cNF = randomCnf();
        r.key = accessKey(st.uf, now, st.cnpj, st.serial, number, cNF);
        r.dEmi = date8(now);
        r.hEmi = stamp14(now).substr(8);
        r.qrSignature = qrSignatureFor(r.key, r.dEmi + r.hEmi, r.vCFe, r.destDoc, st);
        const std::string id = "CFe" + r.key;

        std::string x = "<infCFe Id=\"" + id + "\" versao=\"0.08\" versaoDadosEnt=\"" + xmlEscape(*ver) +
                        "\" versaoSB=\"" + versaoSB(st) + "\">";
        x += "<ide>" + tag("cUF", pad(st.uf, 2)) + tag("cNF", pad(cNF, 6)) + tag("mod", "59") +
             tag("nserieSAT", st.serial) + tag("nCFe", pad(number, 6)) + tag("dEmi", r.dEmi) + tag("hEmi", r.hEmi) +
             tag("cDV", r.key.substr(43)) + tag("tpAmb", "2") + tag("CNPJ", r.softwareHouseCnpj) +
             tag("signAC", r.signAC) + tag("assinaturaQRCODE", r.qrSignature) + tag("numeroCaixa", caixa) + "</ide>";
        x += emitterBlock(st, r.ie, r.im, r.cRegTrib, cRegTribISSQN, indRat);
        x += dest;
        for (const auto& it : items) x += it;
        x += "<total><ICMSTot>" + tag("vICMS", formatCents(sum.vICMS)) + tag("vProd", formatCents(sum.vProd)) +
             tag("vDesc", formatCents(sum.vDesc)) + tag("vPIS", formatCents(sum.vPIS)) +
             tag("vCOFINS", formatCents(sum.vCOFINS)) + tag("vPISST", "0.00") + tag("vCOFINSST", "0.00") +
             tag("vOutro", formatCents(sum.vOutro)) + "</ICMSTot>" + tag("vCFe", r.vCFe) + descAcr;
        if (!lei12741.empty()) x += tag("vCFeLei12741", lei12741);
        x += "</total>" + pg + infAdic + "</infCFe>";
        r.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe>" + x + signature(x, id, st) + "</CFe>";
        r.ok = true;
    } catch (const Refused& e) {
        r.ok = false;
        r.error = e.why;
    }
    return r;
}

Emission makeCancellation(std::string_view docText, std::string_view key, const State& st, const DateTime& now,
                          long long number) {
    Emission r;
    if (docText.size() > kMaxSaleBytes) {
        r.tooLarge = true;
        r.error = "documento maior que 1.500KB";
        return r;
    }
    try {
        if (!st.lastSale) refuse("não há venda a cancelar");
        const LastSale& sale = *st.lastSale;
        XmlDocument doc;
        const XmlElement& inf = parseDocument(docText, doc, "CFeCanc");
        const std::string* ch = inf.attr("chCanc");
        if (!ch || *ch != key) refuse("chCanc difere da chave informada");
        checkIde(need(inf, "ide", "infCFe"), r);
        const std::string& caixa = inf.child("ide")->child("numeroCaixa")->text;

        int cNF = randomCnf();
        r.key = accessKey(st.uf, now, st.cnpj, st.serial, number, cNF);
        r.dEmi = date8(now);
        r.hEmi = stamp14(now).substr(8);
        r.vCFe = sale.vCFe;
        r.destDoc = sale.destDoc;
        r.qrSignature = qrSignatureFor(r.key, r.dEmi + r.hEmi, r.vCFe, r.destDoc, st);
        const std::string id = "CFe" + r.key;
        std::string x = "<infCFe Id=\"" + id + "\" chCanc=\"" + xmlEscape(std::string(key)) + "\" versao=\"0.08\">" +
                        tag("dEmi", sale.dEmi) + tag("hEmi", sale.hEmi);
        x += "<ide>" + tag("cUF", pad(st.uf, 2)) + tag("cNF", pad(cNF, 6)) + tag("mod", "59") +
             tag("nserieSAT", st.serial) + tag("nCFe", pad(number, 6)) + tag("dEmi", r.dEmi) + tag("hEmi", r.hEmi) +
             tag("cDV", r.key.substr(43)) + tag("CNPJ", r.softwareHouseCnpj) + tag("signAC", r.signAC) +
             tag("assinaturaQRCODE", r.qrSignature) + tag("numeroCaixa", caixa) + "</ide>";
        x += emitterBlock(st, sale.ie, sale.im, "", "", "");
        if (sale.destDoc.empty()) x += "<dest/>";
        else x += "<dest>" + tag(sale.destDoc.size() == 14 ? "CNPJ" : "CPF", sale.destDoc) + "</dest>";
        x += "<total>" + tag("vCFe", sale.vCFe) + "</total><infAdic/></infCFe>";
        r.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc>" + x + signature(x, id, st) + "</CFeCanc>";
        r.ok = true;
    } catch (const Refused& e) {
        r.ok = false;
        r.error = e.why;
    }
    return r;
}

}  // namespace satemu
