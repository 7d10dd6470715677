/*
 * Turns the text a point of sale sends into a signed fiscal document, for a sale or for the
 * cancellation of the last one. Both paths parse the text, build the identity and access key of
 * the new document, have the QR data signed, write the infCFe element with that signature inside,
 * and only then sign the element and wrap it. A Refused thrown on the way becomes ok = false with
 * its reason and code; other exceptions pass to the caller. The device state is only read here, so
 * remembering the new sale is left to the caller.
 */
#include "cfe.h"

#include "cfe_writer.h"
#include "money.h"
#include "sale.h"
#include "text.h"

#include <random>

namespace satemu {

namespace {

// Keeps the last width digits: pad(7, 6) gives 000007, pad(1234567, 6) gives 234567, and a
// negative number counts as zero.
std::string pad(long long v, int width) {
    std::string s = std::to_string(v < 0 ? 0 : v);
    while (static_cast<int>(s.size()) < width) s = "0" + s;
    return s.substr(s.size() - width);
}

int randomCnf() {
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<int>(gen() % 1000000);
}

// Only digits count, and there must be six: 01.02.03 gives 010203, while 1.2.3 leaves three digits
// and falls back to 010000.
std::string versaoSB(const State& st) {
    std::string v;
    for (char c : st.softwareVersion)
        if (c >= '0' && c <= '9') v += c;
    return v.size() == 6 ? v : "010000";
}

Emitted emitted(const State& st, const DateTime& now, long long number) {
    Emitted e;
    e.uf = st.uf;
    e.cnpj = st.cnpj;
    e.serial = st.serial;
    e.versaoSB = versaoSB(st);
    e.cNF = randomCnf();
    e.number = number;
    e.key = accessKey(st.uf, now, st.cnpj, st.serial, number, e.cNF);
    e.dEmi = date8(now);
    e.hEmi = stamp14(now).substr(8);
    return e;
}

// The QR-code data before its signature: key|dEmi+hEmi|vCFe|CPF or CNPJ.
std::string qrData(const Emitted& e, const std::string& vCFe, const std::string& doc) {
    return e.key + "|" + e.dEmi + e.hEmi + "|" + vCFe + "|" + doc;
}

}  // namespace

std::string accessKey(int uf, const DateTime& t, const std::string& cnpj, const std::string& serial,
                      long long number, int cNF) {
    // The 44 digits are 20 from the padded numbers and the 59, 23 from cnpj and serial, which go
    // in unpadded and must already have their full length, and a check digit over those 43.
    std::string k = pad(uf, 2) + pad(t.year % 100, 2) + pad(t.month, 2) + cnpj + "59" + serial + pad(number, 6) +
                    pad(cNF, 6);
    return k + std::to_string(accessKeyCheckDigit(k));
}

Emission makeCfe(std::string_view saleText, const State& st, const DateTime& now, long long number, Signer& signer) {
    Emission r;
    if (saleText.size() > kMaxSaleBytes) {
        r.tooLarge = true;
        r.error = "documento maior que 1.500KB";
        return r;
    }
    try {
        Sale sale = parseSale(saleText);
        // Copied before the checks below, so the caller still has them for a sale refused further
        // down.
        r.softwareHouseCnpj = sale.softwareHouseCnpj;
        r.signAC = sale.signAC;
        if (sale.emitterCnpj != st.cnpj) refuse("CNPJ do emitente difere do CNPJ do contribuinte ativado");
        const SaleMoney m = computeSale(sale.money);

        bool simples = false;
        for (const ItemInput& in : sale.money.items)
            simples = simples || in.icms == IcmsKind::IcmsSn102 || in.icms == IcmsKind::IcmsSn900;
        Emitted e = emitted(st, now, number);
        // One character, assigned as one: assigning a C string here makes GCC 12 at -O3 warn of
        // an overlapping copy (-Wrestrict) that cannot happen.
        e.cRegTrib.assign(1, simples ? '1' : '3');
        r.key = e.key;
        r.dEmi = e.dEmi;
        r.hEmi = e.hEmi;
        r.vCFe = formatCents(m.vCFe);
        r.destDoc = !sale.destCnpj.empty() ? sale.destCnpj : sale.destCpf;
        r.ie = sale.ie;
        r.im = sale.im;
        r.cRegTrib = e.cRegTrib;
        // The QR signature goes inside the infCFe, so it must exist before that text is written
        // and signed.
        r.qrSignature = signer.qrSignature(qrData(e, r.vCFe, r.destDoc));
        e.qrSignature = r.qrSignature;
        const std::string inf = writeSaleInfCfe(sale, m, e);
        r.xml = wrapDocument("CFe", inf, signer.signatureElement(inf, "CFe" + e.key));
        r.ok = true;
    } catch (const Refused& e) {
        r.ok = false;
        r.error = e.why;
        r.rejection = e.code;
    }
    return r;
}

Emission makeCancellation(std::string_view docText, std::string_view key, const State& st, const DateTime& now,
                          long long number, Signer& signer) {
    Emission r;
    if (docText.size() > kMaxSaleBytes) {
        r.tooLarge = true;
        r.error = "documento maior que 1.500KB";
        return r;
    }
    try {
        if (!st.lastSale) refuse("não há venda a cancelar");
        const LastSale& last = *st.lastSale;
        Cancellation c = parseCancellation(docText);
        r.softwareHouseCnpj = c.softwareHouseCnpj;
        r.signAC = c.signAC;
        if (c.chCanc != key) refuse("chCanc difere da chave informada");
        Emitted e = emitted(st, now, number);
        r.key = e.key;
        r.dEmi = e.dEmi;
        r.hEmi = e.hEmi;
        // Total and buyer come from the remembered sale, not from the cancellation text.
        r.vCFe = last.vCFe;
        r.destDoc = last.destDoc;
        r.qrSignature = signer.qrSignature(qrData(e, r.vCFe, r.destDoc));
        e.qrSignature = r.qrSignature;
        const CancelledSale sale{last.key, last.dEmi, last.hEmi, last.vCFe, last.destDoc, last.ie, last.im};
        const std::string inf = writeCancellationInfCfe(c, sale, e);
        r.xml = wrapDocument("CFeCanc", inf, signer.signatureElement(inf, "CFe" + e.key));
        r.ok = true;
    } catch (const Refused& e) {
        r.ok = false;
        r.error = e.why;
        r.rejection = e.code;
    }
    return r;
}

}  // namespace satemu
