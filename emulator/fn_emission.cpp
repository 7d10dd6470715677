// Sales, their cancellation and the end-to-end test: the functions that emit a CF-e.
#include "cfe.h"
#include "context.h"
#include "keys.h"
#include "money.h"
#include "sale.h"
#include "signer.h"
#include "text.h"

namespace satemu {

namespace {

// The software house's CNPJ and signature of a document against the association.
bool matchesAssociation(const State& st, const Emission& e) {
    return st.associated && e.softwareHouseCnpj == st.cnpjSoftwareHouse && e.signAC == st.signature;
}

bool activationTestDocument(const Emission& e) {
    return e.softwareHouseCnpj.find_first_not_of('0') == std::string::npos &&
           e.signAC.find_first_not_of('0') == std::string::npos;
}

}  // namespace

std::string op::TesteFimAFim(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    const auto& sale = c.text(2);
    if (!sale) return c.answer("099", "dados da venda ausentes");
    c.delay();
    Signer* signer = deviceSigner(c);
    if (!signer) return c.answer("099", "chave do SAT indisponível");
    Emission e = makeCfe(*sale, c.st, c.now, 0, *signer);
    if (e.tooLarge) return c.answer("099", e.error);
    if (!e.ok) {
        c.log("Erro de validação do conteúdo: " + e.error, "SAT", "erro");
        return c.answer("099", "Erro de validação do conteúdo: " + e.error);
    }
    // The activation test carries zeros for the software house; anything else must match.
    if (c.st.associated && !activationTestDocument(e) && !matchesAssociation(c.st, e))
        return c.answer("099", "Vinculação do AC não confere");
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("CF-e de teste emitido e transmitido à SEFAZ", "SAT-SEFAZ");
    return c.answer("000") + "|" + base64Encode(e.xml) + "|" + stamp14(c.now) + "|000000|CFe" + e.key;
}

std::string op::EnviarDadosVenda(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    if (!c.st.associated) return c.answer("003");
    const auto& sale = c.text(2);
    if (!sale) return c.rejected("010", kGenericRejection, "dados da venda ausentes");
    if (sale->size() > kMaxSaleBytes) return c.rejected("005", kGenericRejection);
    c.delay();
    Signer* signer = deviceSigner(c);
    if (!signer) return c.answer("099", "chave do SAT indisponível");
    const long long number = c.st.cfeCounter % 999999 + 1;
    Emission e = makeCfe(*sale, c.st, c.now, number, *signer);
    if (!e.ok) {
        c.log("Erro de validação do conteúdo: " + e.error, "SAT", "erro");
        return c.rejected("010", e.rejection, e.error);
    }
    if (!matchesAssociation(c.st, e)) return c.rejected("004", kGenericRejection);
    c.st.cfeCounter = number;
    c.st.lastCfeKey = e.key;
    c.st.dhCfe = stamp14(c.now);
    c.st.lastSale = LastSale{e.key, e.dEmi, e.hEmi, e.vCFe, e.destDoc, e.ie, e.im, e.cRegTrib, c.now.seconds, false};
    c.log("CF-e emitido: " + e.key);
    return c.answer("000") + "|" + base64Encode(e.xml) + "|" + stamp14(c.now) + "|CFe" + e.key + "|" + e.vCFe +
           "|" + e.destDoc + "|" + e.qrSignature;
}

std::string op::CancelarUltimaVenda(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    const auto& key = c.text(2);
    const auto& ls = c.st.lastSale;
    if (!key || !ls || ls->cancelled || *key != "CFe" + ls->key)
        return c.rejected("002", kGenericRejection, "não é a chave da última venda, ainda não cancelada");
    // A sale can be cancelled only within 30 minutes of its emission.
    if (c.now.seconds - ls->emittedAt > 30 * 60 || c.now.seconds < ls->emittedAt)
        return c.rejected("002", kGenericRejection, "prazo de cancelamento esgotado");
    if (!c.st.associated) return c.answer("007", "SAT não vinculado ao AC");
    const auto& doc = c.text(3);
    if (!doc) return c.rejected("007", kGenericRejection, "dados do cancelamento ausentes");
    c.delay();
    Signer* signer = deviceSigner(c);
    if (!signer) return c.answer("099", "chave do SAT indisponível");
    const long long number = c.st.cfeCounter % 999999 + 1;
    Emission e = makeCancellation(*doc, *key, c.st, c.now, number, *signer);
    if (!e.ok) {
        c.log("Erro de validação do conteúdo: " + e.error, "SAT", "erro");
        return c.rejected("007", e.rejection, e.error);
    }
    if (!matchesAssociation(c.st, e)) return c.rejected("007", kGenericRejection, "Vinculação do AC não confere");
    c.st.cfeCounter = number;
    c.st.lastCfeKey = e.key;
    c.st.dhCfe = stamp14(c.now);
    c.st.lastSale->cancelled = true;
    c.log("CF-e cancelado: " + ls->key);
    return c.answer("000") + "|" + base64Encode(e.xml) + "|" + stamp14(c.now) + "|CFe" + e.key + "|" + e.vCFe +
           "|" + e.destDoc + "|" + e.qrSignature;
}

}  // namespace satemu
