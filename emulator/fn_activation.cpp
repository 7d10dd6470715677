// Activation, the ICP-Brasil certificate and the change of the activation code.
#include "context.h"
#include "keys.h"
#include "text.h"


namespace satemu {

namespace {

bool validUf(long long uf) {
    static const int kUf[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                              28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int u : kUf)
        if (u == uf) return true;
    return false;
}

void activate(Ctx& c, const std::string& code, const std::string& cnpj, int uf) {
    c.st.activation = Activation::Activated;
    c.st.codeHash = hashCode(code);
    c.st.cnpj = cnpj;
    c.st.uf = uf;
    c.st.associated = false;
    c.st.cnpjSoftwareHouse.clear();
    c.st.signature.clear();
    c.st.block = Unblocked;
    clearWrongCodes(c.st);
    c.st.certIssued = date8(c.now);
    c.st.certExpires = plusYears(c.now, 5);
    c.st.dhLastSefaz = stamp14(c.now);
}

}  // namespace

std::string op::AtivarSAT(Ctx& c) {
    const long long sub = c.integer(1);
    const auto& code = c.text(2);
    const auto& cnpj = c.text(3);
    const long long uf = c.integer(4);
    if (sub < 1 || sub > 3) return c.answer("099", "subcomando inválido");
    if (sub == 3) {
        if (c.st.activation != Activation::Activated) return c.answer("099", "SAT ainda não ativado");
        if (auto e = checkActivationCode(c, code); !e.empty()) return e;
    } else if (c.st.activation == Activation::Activated) {
        return c.answer("003");
    }
    if (!validNewCode(code)) return c.answer("099", "código de ativação deve ter de 8 a 32 caracteres");
    if (!cnpj || !isCnpj(*cnpj)) return c.answer("002");
    if (!validUf(uf)) return c.answer("099", "código de UF inválido");
    if (sub == 3 && *cnpj != c.st.cnpj) return c.answer("002");

    c.delay();
    c.log("Comunicação com a SEFAZ", "SAT-SEFAZ");
    c.st.dhLastSefaz = stamp14(c.now);
    if (sub == 1) {
        // The device makes its key and request; the tax authority issues the certificate.
        const auto request = makeDeviceCertificate(c, *cnpj);
        if (!request) return c.answer("001");
        activate(c, *code, *cnpj, static_cast<int>(uf));
        c.log("SAT ativado para o CNPJ " + *cnpj);
        return c.answer("000") + "|" + base64Encode(*request);
    }
    const auto request = makePendingRequest(c, *cnpj);
    if (!request) return c.answer("007");
    if (sub == 2) {
        c.st.activation = Activation::CsrPending;
        c.st.codeHash = hashCode(*code);
        clearWrongCodes(c.st);
        c.st.cnpj = *cnpj;
        c.st.uf = static_cast<int>(uf);
    }
    c.log("CSR ICP-BRASIL criado");
    return c.answer("006") + "|" + base64Encode(*request);
}

std::string op::ComunicarCertificadoICPBRASIL(Ctx& c) {
    if (c.st.activation == Activation::NotActivated) return c.answer("001");
    if (auto e = checkActivationCode(c, c.text(1)); !e.empty()) return e;
    const auto& cert = c.text(2);
    if (!cert) return c.answer("003", "certificado ausente");
    c.delay();
    if (auto why = installCertificate(c, *cert); !why.empty()) return c.answer("003", why);
    const std::string code = c.st.codeHash;
    const std::string issued = c.st.certIssued, expires = c.st.certExpires;
    if (c.st.activation == Activation::CsrPending) {
        activate(c, "", c.st.cnpj, c.st.uf);
        c.st.codeHash = code;  // the code given with the request stays
        c.st.certIssued = issued;  // the certificate's own dates
        c.st.certExpires = expires;
    }
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("Certificado ICP-BRASIL instalado");
    return c.answer("000");
}

std::string op::TrocarCodigoDeAtivacao(Ctx& c) {
    const long long opcao = c.integer(2);
    if (c.st.activation != Activation::Activated) return c.answer("001");
    if (opcao == 1) {
        if (auto e = checkActivationCode(c, c.text(1)); !e.empty()) return e;
    } else if (opcao == 2) {
        // The emergency code has its own answer and is not counted, but the block holds for it too.
        if (auto e = wrongCodeBlock(c); !e.empty()) return e;
        if (!c.text(1) || c.st.emergencyCode.empty() || *c.text(1) != c.st.emergencyCode)
            return c.answer("002");
    } else {
        return c.answer("099", "opção deve ser 1 ou 2");
    }
    const auto& novo = c.text(3);
    const auto& conf = c.text(4);
    if (!validNewCode(novo)) return c.answer("099", "novo código deve ter de 8 a 32 caracteres");
    if (!conf || *conf != *novo) return c.answer("099", "confirmação difere do novo código");
    c.delay();
    c.st.codeHash = hashCode(*novo);
    c.st.wrongCodes = 0;  // the wrong tries were against the old code
    c.log(opcao == 1 ? "Código de ativação alterado" : "Código de ativação alterado com o código de emergência");
    return c.answer("000");
}

}  // namespace satemu
