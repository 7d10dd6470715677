// The simulated device: state machine, checks shared by every function, and the answers.
#include "device.h"

#include "cfe.h"
#include "state.h"
#include "text.h"
#include "xml.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace satemu {

namespace {

// One device, one operation at a time: a call that arrives meanwhile gets "processing".
std::mutex& deviceMutex() {
    static std::mutex m;
    return m;
}

const std::map<std::string, const char*>& messages() {
    static const std::map<std::string, const char*> m = {
        {"04000", "Ativado corretamente"},
        {"04001", "Erro na criação do certificado"},
        {"04002", "SEFAZ não reconhece este SAT (CNPJ inválido)"},
        {"04003", "SAT já ativado"},
        {"04004", "SAT com uso cessado"},
        {"04005", "Erro de comunicação com a SEFAZ"},
        {"04006", "CSR ICP-BRASIL criado com sucesso"},
        {"04007", "Erro na criação do CSR ICP-BRASIL"},
        {"05000", "Certificado transmitido com sucesso"},
        {"05002", "Erro de comunicação com a SEFAZ"},
        {"05003", "Certificado inválido"},
        {"06000", "Emitido com sucesso + conteúdo notas"},
        {"06002", "SAT ainda não ativado"},
        {"06003", "SAT não vinculado ao AC"},
        {"06004", "Vinculação do AC não confere"},
        {"06005", "Tamanho do CF-e-SAT superior a 1.500KB"},
        {"06006", "SAT bloqueado pelo contribuinte"},
        {"06007", "SAT bloqueado pela SEFAZ"},
        {"06008", "SAT bloqueado por falta de comunicação"},
        {"06009", "SAT bloqueado, código de ativação incorreto"},
        {"06010", "Erro de validação do conteúdo"},
        {"07000", "Cupom cancelado com sucesso + conteudo CF-e-SAT cancelado"},
        {"07002", "Cupom inválido"},
        {"07003", "SAT bloqueado pelo contribuinte"},
        {"07004", "SAT bloqueado pela SEFAZ"},
        {"07005", "SAT bloqueado por falta de comunicação"},
        {"07006", "SAT bloqueado, código de ativação incorreto"},
        {"07007", "Erro de validação do conteúdo"},
        {"08000", "SAT em operação"},
        {"09000", "Emitido com sucesso"},
        {"09002", "SAT ainda não ativado"},
        {"10000", "Resposta com Sucesso"},
        {"11002", "SAT ainda não ativado"},
        {"11003", "Sessão não existe"},
        {"12000", "Rede configurada com sucesso"},
        {"12002", "Dados fora do padrão a ser informado"},
        {"13000", "Assinatura do AC registrada"},
        {"13002", "Erro de comunicação com a SEFAZ"},
        {"13003", "Assinatura fora do padrão especificado"},
        {"13004", "Erro de validação do conteúdo"},
        {"13007", "CNPJ do contribuinte difere daquele constante da parametrização de uso"},
        {"14000", "Software atualizado com sucesso"},
        {"14002", "Atualização em andamento"},
        {"14003", "Erro na atualização"},
        {"14004", "Arquivo de atualização inválido"},
        {"15000", "Transferência completa"},
        {"15002", "Transferência em andamento"},
        {"16000", "Equipamento SAT bloqueado com sucesso"},
        {"16002", "Equipamento SAT já está bloqueado"},
        {"16003", "Erro de comunicação com a SEFAZ"},
        {"16004", "Não existe parametrização de bloqueio disponível. Verifique configurações na SEFAZ."},
        {"17000", "Equipamento SAT desbloqueado com sucesso"},
        {"17002", "SAT bloqueado pelo contribuinte. Verifique configuracoes na SEFAZ."},
        {"17003", "SAT bloqueado pela SEFAZ"},
        {"17004", "Erro de comunicação com a SEFAZ"},
        {"17005", "SAT ja desbloqueado"},
        {"17006", "SAT com bloqueio autônomo"},
        {"17007", "SAT bloqueado para desativação"},
        {"18000", "Código de ativação alterado com sucesso"},
        {"18002", "Código de ativação de emergência incorreto"},
        {"19002", "SAT ainda não ativado"},
        {"19003", "Não existe sessão fiscal"},
    };
    return m;
}

std::string standardMessage(const std::string& code) {
    auto it = messages().find(code);
    if (it != messages().end()) return it->second;
    const std::string tail = code.substr(2);
    if (tail == "001") return "Código de ativação inválido";
    if (tail == "097") return "Número de sessão inválido";
    if (tail == "098") return "SAT em processamento. Tente novamente.";
    return "Erro desconhecido";
}

std::string sessionText(long long s) {
    if (s < 1 || s > 999999) return std::to_string(s);
    char b[16];
    std::snprintf(b, sizeof b, "%06lld", s);
    return b;
}

// The common head: session, code, the four-digit code where the function has one, message,
// and the tax authority's (empty) code and message.
std::string head(Fn fn, long long session, const std::string& tail, const std::string& detail = {}) {
    const FnInfo& fi = info(fn);
    const std::string code = std::string(fi.family) + tail;
    std::string msg = standardMessage(code);
    if (!detail.empty()) msg += " - " + detail;
    std::string a = sessionText(session) + "|" + code + "|";
    if (fi.extraCode) a += "0000|";
    return a + msg + "||";
}

struct Ctx {
    Fn fn;
    long long session;
    const Args& args;
    State& st;
    DateTime now;

    const std::optional<std::string>& text(size_t i) const {
        static const std::optional<std::string> none;
        return i < args.size() ? args[i].text : none;
    }
    long long integer(size_t i) const { return i < args.size() ? args[i].i : 0; }
    std::string answer(const std::string& tail, const std::string& detail = {}) const {
        return head(fn, session, tail, detail);
    }
    void log(const std::string& text, const char* origin = "SAT", const char* level = "info") {
        DateTime t = deviceNow();
        st.log.push_back(logStamp(t) + "|" + origin + "|" + level + "|" + text);
        while (st.log.size() > kLogLinesKept) st.log.pop_front();
    }
};

std::string hexRandom(size_t bytes) {
    static std::mt19937 gen{std::random_device{}()};
    std::string raw;
    for (size_t i = 0; i < bytes; ++i) raw += static_cast<char>(gen() & 0xFF);
    return toHex(raw);
}

std::string hashCode(const std::string& code) {
    const std::string salt = hexRandom(16);
    return salt + ":" + toHex(sha256(salt + code));
}

bool codeMatches(const State& st, const std::optional<std::string>& code) {
    if (!code || st.codeHash.empty()) return false;
    size_t colon = st.codeHash.find(':');
    if (colon == std::string::npos) return false;
    return toHex(sha256(st.codeHash.substr(0, colon) + *code)) == st.codeHash.substr(colon + 1);
}

bool validNewCode(const std::optional<std::string>& c) { return c && c->size() >= 8 && c->size() <= 32; }

void wait(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 600000)));
}

// What a function does before the device is activated.
enum class BeforeActivation { InvalidCode, NotActivated, Allowed };

constexpr int kWrongCodesToBlock = 3;

// A wrong activation code in the function's own code (AtivarSAT has none of its own for it).
std::string wrongCodeAnswer(const Ctx& c, const std::string& detail = {}) {
    if (c.fn == Fn::AtivarSAT)
        return c.answer("099", "código de ativação inválido" + (detail.empty() ? std::string() : "; " + detail));
    return c.answer("001", detail);
}

void clearWrongCodes(State& st) {
    st.wrongCodes = 0;
    st.wrongCodeBlockUntil = 0;
}

// The refusal while the temporary block after wrong activation codes lasts, empty otherwise.
// The block ends by the device clock; one that reaches further than the configured time from
// now (clock set back, setting lowered) is cut down to it.
std::string wrongCodeBlock(Ctx& c) {
    State& st = c.st;
    if (st.wrongCodeBlockUntil == 0) return {};
    long long left = st.wrongCodeBlockUntil - c.now.seconds;
    if (left > st.wrongCodeBlockSeconds) {
        left = st.wrongCodeBlockSeconds;
        st.wrongCodeBlockUntil = c.now.seconds + left;
    }
    if (left <= 0) {
        clearWrongCodes(st);
        c.log("Fim do bloqueio por código de ativação incorreto");
        return {};
    }
    c.log("Comando recusado: bloqueio por código de ativação incorreto", "SAT", "erro");
    const std::string again = "tente novamente em " + std::to_string(left) + " s";
    if (c.fn == Fn::EnviarDadosVenda) return c.answer("009", again);
    if (c.fn == Fn::CancelarUltimaVenda) return c.answer("006", again);
    return wrongCodeAnswer(c, "SAT bloqueado por código de ativação incorreto, " + again);
}

// The one check of the activation code, for every function that takes it: three wrong codes
// in a row block them all for a while, a right code clears the count. Empty when it passes.
std::string checkActivationCode(Ctx& c, const std::optional<std::string>& code) {
    if (auto refused = wrongCodeBlock(c); !refused.empty()) return refused;
    State& st = c.st;
    if (codeMatches(st, code)) {
        st.wrongCodes = 0;
        return {};
    }
    c.log("Código de ativação inválido", "SAT", "erro");
    st.wrongCodes = std::min(st.wrongCodes + 1, kWrongCodesToBlock);
    if (st.wrongCodes < kWrongCodesToBlock || st.wrongCodeBlockSeconds <= 0) return wrongCodeAnswer(c);
    st.wrongCodeBlockUntil = c.now.seconds + st.wrongCodeBlockSeconds;
    const std::string time = std::to_string(st.wrongCodeBlockSeconds) + " s";
    c.log("SAT bloqueado por " + time + " após três códigos de ativação incorretos", "SAT", "erro");
    return wrongCodeAnswer(c, "terceiro código incorreto seguido, SAT bloqueado por " + time);
}

// The activation state and code check shared by the functions that take the code.
std::string checkCode(Ctx& c, BeforeActivation before) {
    if (c.st.activation != Activation::Activated) {
        if (before == BeforeActivation::Allowed) return {};
        c.log("Comando recusado: SAT ainda não ativado");
        return c.answer(before == BeforeActivation::NotActivated ? "002" : "001");
    }
    return checkActivationCode(c, c.text(1));
}

const char* blockName(int b) {
    switch (b) {
    case BySefaz: return "bloqueio SEFAZ";
    case ByTaxpayer: return "bloqueio pelo contribuinte";
    case Autonomous: return "bloqueio autônomo";
    case ForDeactivation: return "bloqueio para desativação";
    default: return "desbloqueado";
    }
}

// Emission refused on a blocked device, in the code family of sales and cancellations.
std::string blockedEmission(Ctx& c) {
    static const char* const sale[] = {"", "007", "006", "008", "007"};
    static const char* const cancel[] = {"", "004", "003", "005", "004"};
    c.log(std::string("Emissão recusada: ") + blockName(c.st.block), "SAT", "erro");
    if (c.fn == Fn::EnviarDadosVenda) return c.answer(sale[c.st.block]);
    if (c.fn == Fn::CancelarUltimaVenda) return c.answer(cancel[c.st.block]);
    return c.answer("099", std::string("SAT em ") + blockName(c.st.block));
}

std::string plusYears(const DateTime& t, int years) {
    DateTime u = t;
    u.year += years;
    if (u.month == 2 && u.day == 29) u.day = 28;
    return date8(u);
}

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

std::string fakeCsr(const State& st, const std::string& cnpj) {
    std::string body = base64Encode(sha256("csr " + st.serial + cnpj) + sha256("chave " + st.serial));
    std::string pem = "-----BEGIN CERTIFICATE REQUEST-----\n" + body + "\n-----END CERTIFICATE REQUEST-----\n";
    return base64Encode(pem);
}

std::string ativarSat(Ctx& c) {
    const long long sub = c.integer(1);
    const auto& code = c.text(2);
    const auto& cnpj = c.text(3);
    const long long uf = c.integer(4);
    c.log("Recebida mensagem referente função AtivarSAT", "AC-SAT");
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

    wait(c.st.delayActivationMs);
    c.log("Comunicação com a SEFAZ", "SAT-SEFAZ");
    c.st.dhLastSefaz = stamp14(c.now);
    if (sub == 1) {
        activate(c, *code, *cnpj, static_cast<int>(uf));
        c.log("SAT ativado para o CNPJ " + *cnpj);
        return c.answer("000") + "|";
    }
    if (sub == 2) {
        c.st.activation = Activation::CsrPending;
        c.st.codeHash = hashCode(*code);
        clearWrongCodes(c.st);
        c.st.cnpj = *cnpj;
        c.st.uf = static_cast<int>(uf);
    }
    c.log("CSR ICP-BRASIL criado");
    return c.answer("006") + "|" + fakeCsr(c.st, *cnpj);
}

std::string comunicarCertificado(Ctx& c) {
    c.log("Recebida mensagem referente função ComunicarCertificadoICPBRASIL", "AC-SAT");
    if (c.st.activation == Activation::NotActivated) return c.answer("001");
    if (auto e = checkActivationCode(c, c.text(1)); !e.empty()) return e;
    const auto& cert = c.text(2);
    std::string body;
    if (cert) {
        for (size_t p = 0; p < cert->size();) {
            size_t e = cert->find('\n', p);
            std::string line = cert->substr(p, e == std::string::npos ? std::string::npos : e - p);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("-----", 0) != 0) body += line;
            if (e == std::string::npos) break;
            p = e + 1;
        }
    }
    std::string der;
    if (body.empty() || !base64Decode(body, der) || der.size() < 16) return c.answer("003");
    wait(c.st.delayActivationMs);
    const std::string code = c.st.codeHash;
    if (c.st.activation == Activation::CsrPending) {
        activate(c, "", c.st.cnpj, c.st.uf);
        c.st.codeHash = code;  // the code given with the request stays
    } else {
        c.st.certIssued = date8(c.now);
        c.st.certExpires = plusYears(c.now, 5);
        c.st.dhLastSefaz = stamp14(c.now);
    }
    c.log("Certificado ICP-BRASIL instalado");
    return c.answer("000");
}

// The software house's CNPJ and signature of a document against the association.
bool matchesAssociation(const State& st, const Emission& e) {
    return st.associated && e.softwareHouseCnpj == st.cnpjSoftwareHouse && e.signAC == st.signature;
}

bool activationTestDocument(const Emission& e) {
    return e.softwareHouseCnpj.find_first_not_of('0') == std::string::npos &&
           e.signAC.find_first_not_of('0') == std::string::npos;
}

std::string testeFimAFim(Ctx& c) {
    c.log("Recebida mensagem referente função TesteFimAFim", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    const auto& sale = c.text(2);
    if (!sale) return c.answer("099", "dados da venda ausentes");
    wait(c.st.delayOtherMs);
    Emission e = makeCfe(*sale, c.st, c.now, 0);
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

std::string enviarDadosVenda(Ctx& c) {
    c.log("Recebida mensagem referente função EnviarDadosVenda", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    if (!c.st.associated) return c.answer("003");
    const auto& sale = c.text(2);
    if (!sale) return c.answer("010", "dados da venda ausentes");
    if (sale->size() > kMaxSaleBytes) return c.answer("005");
    wait(c.st.delayOtherMs);
    const long long number = c.st.cfeCounter % 999999 + 1;
    Emission e = makeCfe(*sale, c.st, c.now, number);
    if (!e.ok) {
        c.log("Erro de validação do conteúdo: " + e.error, "SAT", "erro");
        return c.answer("010", e.error);
    }
    if (!matchesAssociation(c.st, e)) return c.answer("004");
    c.st.cfeCounter = number;
    c.st.lastCfeKey = e.key;
    c.st.dhCfe = stamp14(c.now);
    c.st.lastSale = LastSale{e.key, e.dEmi, e.hEmi, e.vCFe, e.destDoc, e.ie, e.im, e.cRegTrib, c.now.seconds, false};
    c.log("CF-e emitido: " + e.key);
    return c.answer("000") + "|" + base64Encode(e.xml) + "|" + stamp14(c.now) + "|CFe" + e.key + "|" + e.vCFe +
           "|" + e.destDoc + "|" + e.qrSignature;
}

std::string cancelarUltimaVenda(Ctx& c) {
    c.log("Recebida mensagem referente função CancelarUltimaVenda", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    if (c.st.block != Unblocked) return blockedEmission(c);
    const auto& key = c.text(2);
    const auto& ls = c.st.lastSale;
    if (!key || !ls || ls->cancelled || *key != "CFe" + ls->key) return c.answer("002");
    // A sale can be cancelled only within 30 minutes of its emission.
    if (c.now.seconds - ls->emittedAt > 30 * 60 || c.now.seconds < ls->emittedAt)
        return c.answer("002", "prazo de cancelamento esgotado");
    if (!c.st.associated) return c.answer("007", "SAT não vinculado ao AC");
    const auto& doc = c.text(3);
    if (!doc) return c.answer("007", "dados do cancelamento ausentes");
    wait(c.st.delayOtherMs);
    const long long number = c.st.cfeCounter % 999999 + 1;
    Emission e = makeCancellation(*doc, *key, c.st, c.now, number);
    if (!e.ok) {
        c.log("Erro de validação do conteúdo: " + e.error, "SAT", "erro");
        return c.answer("007", e.error);
    }
    if (!matchesAssociation(c.st, e)) return c.answer("007", "Vinculação do AC não confere");
    c.st.cfeCounter = number;
    c.st.lastCfeKey = e.key;
    c.st.dhCfe = stamp14(c.now);
    c.st.lastSale->cancelled = true;
    c.log("CF-e cancelado: " + ls->key);
    return c.answer("000") + "|" + base64Encode(e.xml) + "|" + stamp14(c.now) + "|CFe" + e.key + "|" + e.vCFe +
           "|" + e.destDoc + "|" + e.qrSignature;
}

std::string padIp(const std::string& ip) {
    std::string out, part;
    int parts = 0;
    auto flush = [&] {
        while (part.size() < 3) part = "0" + part;
        out += (parts++ ? "." : "") + part;
        part.clear();
    };
    for (char ch : ip) {
        if (ch == '.') flush();
        else part += ch;
    }
    flush();
    return out;
}

bool validIp(const std::string& ip) {
    int parts = 0;
    std::string part;
    auto ok = [&] {
        if (part.empty() || part.size() > 3 || !allDigits(part) || std::stoi(part) > 255) return false;
        ++parts;
        part.clear();
        return true;
    };
    for (char ch : ip) {
        if (ch == '.') {
            if (!ok()) return false;
        } else {
            part += ch;
        }
    }
    return ok() && parts == 4;
}

std::string statusAnswer(Ctx& c) {
    const State& st = c.st;
    auto net = [&](const char* k, const char* fallback) {
        auto it = st.network.find(k);
        return it == st.network.end() || it->second.empty() ? std::string(fallback) : it->second;
    };
    const std::string tipoLan = net("tipoLan", "DHCP");
    std::string ip = "010.000.000.108", mask = "255.255.255.000", gw = "010.000.000.001",
                dns1 = "010.000.000.001", dns2 = "000.000.000.000";
    if (tipoLan == "IPFIX") {
        ip = padIp(net("lanIP", "0.0.0.0"));
        mask = padIp(net("lanMask", "0.0.0.0"));
        gw = padIp(net("lanGW", "0.0.0.0"));
        dns1 = padIp(net("lanDNS1", "0.0.0.0"));
        dns2 = padIp(net("lanDNS2", "0.0.0.0"));
    }
    std::string h = toHex(sha256(st.serial));
    std::string mac = "30:40:03:" + h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
    const std::string zeros(44, '0');
    std::string f;
    auto add = [&](const std::string& v) { f += "|" + v; };
    add(st.serial);
    add(tipoLan);
    add(ip);
    add(mac);
    add(mask);
    add(gw);
    add(dns1);
    add(dns2);
    add("CONECTADO");
    add("ALTO");
    add("4 GB");
    add(std::to_string(260 + st.cfeCounter / 200) + " MB");
    add(stamp14(c.now));
    add(st.softwareVersion);
    add("00.08");
    add(st.lastCfeKey.empty() ? zeros : st.lastCfeKey);
    add(zeros);
    add(zeros);
    add(st.dhCfe);
    add(st.dhLastSefaz);
    add(st.certIssued);
    add(st.certExpires);
    add(std::to_string(st.block));
    return c.answer("000") + f;
}

std::string consultarStatus(Ctx& c) {
    c.log("Recebida mensagem referente função ConsultarStatusOperacional", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    wait(c.st.delayOtherMs);
    return statusAnswer(c);
}

std::string consultarNumeroSessao(Ctx& c) {
    c.log("Recebida mensagem referente função ConsultarNumeroSessao", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    const long long wanted = c.integer(2);
    for (auto it = c.st.sessions.rbegin(); it != c.st.sessions.rend(); ++it)
        if (it->number == wanted) return it->answer;
    return c.answer("003");
}

std::string consultarUltimaSessaoFiscal(Ctx& c) {
    c.log("Recebida mensagem referente função ConsultarUltimaSessaoFiscal", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (!c.st.lastFiscal) return c.answer("003");
    return c.st.lastFiscal->answer;
}

std::string configurarRede(Ctx& c) {
    c.log("Recebida mensagem referente função ConfigurarInterfaceDeRede", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    const auto& docText = c.text(2);
    if (!docText) return c.answer("002", "documento ausente");
    XmlDocument doc;
    std::string err;
    if (!parseXml(*docText, doc, err)) return c.answer("002", "XML malformado: " + err);
    if (doc.root.name != "config") return c.answer("002", "elemento raiz deve ser config");
    static const char* const kKnown[] = {"tipoInter", "SSID", "seg", "codigo", "tipoLan", "lanIP", "lanMask",
                                         "lanGW", "lanDNS1", "lanDNS2", "usuario", "senha", "proxy", "proxy_ip",
                                         "proxy_porta", "proxy_user", "proxy_senha"};
    std::map<std::string, std::string> v;
    for (const auto& ch : doc.root.children) {
        bool known = false;
        for (const char* k : kKnown) known = known || ch->name == k;
        if (!known) return c.answer("002", "elemento desconhecido: " + ch->name);
        if (!ch->children.empty()) return c.answer("002", "elemento " + ch->name + " deve conter só texto");
        if (v.count(ch->name)) return c.answer("002", "elemento repetido: " + ch->name);
        if (ch->text.size() > 256) return c.answer("002", "valor longo demais em " + ch->name);
        v[ch->name] = ch->text;
    }
    auto has = [&](const char* k) { return v.count(k) != 0; };
    if (!has("tipoInter") || (v["tipoInter"] != "ETHE" && v["tipoInter"] != "WIFI"))
        return c.answer("002", "tipoInter deve ser ETHE ou WIFI");
    if (v["tipoInter"] == "WIFI") {
        if (!has("SSID") || v["SSID"].empty()) return c.answer("002", "SSID obrigatório para WIFI");
        const std::string seg = has("seg") ? v["seg"] : "";
        if (seg != "NONE" && seg != "WEP" && seg != "WPA-PERS" && seg != "WPA PROF" && seg != "WPA-ENTERPRISE")
            return c.answer("002", "seg inválido");
    }
    if (!has("tipoLan") || (v["tipoLan"] != "DHCP" && v["tipoLan"] != "IPFIX" && v["tipoLan"] != "PPPoE"))
        return c.answer("002", "tipoLan deve ser DHCP, IPFIX ou PPPoE");
    if (v["tipoLan"] == "IPFIX") {
        for (const char* k : {"lanIP", "lanMask", "lanGW"})
            if (!has(k) || !validIp(v[k])) return c.answer("002", std::string(k) + " inválido");
        for (const char* k : {"lanDNS1", "lanDNS2"})
            if (has(k) && !v[k].empty() && !validIp(v[k])) return c.answer("002", std::string(k) + " inválido");
    }
    if (v["tipoLan"] == "PPPoE" && (!has("usuario") || v["usuario"].empty()))
        return c.answer("002", "usuario obrigatório para PPPoE");
    if (!has("proxy") || (v["proxy"] != "0" && v["proxy"] != "1" && v["proxy"] != "2"))
        return c.answer("002", "proxy deve ser 0, 1 ou 2");
    if (v["proxy"] == "1") {
        if (!has("proxy_ip") || v["proxy_ip"].empty()) return c.answer("002", "proxy_ip obrigatório");
        const std::string porta = has("proxy_porta") ? v["proxy_porta"] : "";
        if (!allDigits(porta) || porta.size() > 5 || std::stoi(porta) > 65535)
            return c.answer("002", "proxy_porta inválida");
    }
    wait(c.st.delayOtherMs);
    // Passwords and keys are not kept: the simulated device never connects anywhere.
    v.erase("codigo");
    v.erase("senha");
    v.erase("proxy_senha");
    c.st.network = std::move(v);
    c.log("Interface de rede configurada: " + c.st.network["tipoInter"] + " " + c.st.network["tipoLan"]);
    return c.answer("000");
}

bool base64Text(const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '/' || ch == '='))
            return false;
    return true;
}

std::string associarAssinatura(Ctx& c) {
    c.log("Recebida mensagem referente função AssociarAssinatura", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    const auto& value = c.text(2);
    const auto& sig = c.text(3);
    if (!value || value->size() != 28 || !allDigits(*value))
        return c.answer("004", "CNPJvalue deve ter 28 dígitos");
    const std::string sh = value->substr(0, 14), taxpayer = value->substr(14);
    if (!isCnpj(sh)) return c.answer("004", "CNPJ da software house inválido");
    if (taxpayer != c.st.cnpj) return c.answer("007");
    if (!sig || sig->size() > 344 || !base64Text(*sig)) return c.answer("003");
    wait(c.st.delayOtherMs);
    c.st.associated = true;
    c.st.cnpjSoftwareHouse = sh;
    c.st.signature = *sig;
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("Assinatura do AC registrada para a software house " + sh);
    return c.answer("000");
}

std::string atualizarSoftware(Ctx& c) {
    c.log("Recebida mensagem referente função AtualizarSoftwareSAT", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    wait(c.st.delayUpdateMs);
    // "01.00.00" -> "01.00.01": the last part counts the updates.
    std::string& v = c.st.softwareVersion;
    int a = 1, b = 0, d = 0;
    if (std::sscanf(v.c_str(), "%d.%d.%d", &a, &b, &d) != 3) a = 1, b = 0, d = 0;
    d = (d + 1) % 100;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", a % 100, b % 100, d);
    v = buf;
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("Software básico atualizado para a versão " + v);
    return c.answer("000");
}

std::string superLog(Ctx& c) {
    const State& st = c.st;
    const char* const act[] = {"NAO ATIVADO", "CSR ICP-BRASIL GERADO", "ATIVADO"};
    c.log("==================== SuperLog =====================");
    c.log("Numero de serie: " + st.serial);
    c.log("Versao do software basico: " + st.softwareVersion);
    c.log(std::string("Situacao: ") + act[static_cast<int>(st.activation)] +
          (st.associated ? ", associado ao AC" : ", sem associacao"));
    c.log(std::string("Estado de operacao: ") + std::to_string(st.block) + " (" + blockName(st.block) + ")");
    auto net = [&](const char* k) {
        auto it = st.network.find(k);
        return it == st.network.end() ? std::string("-") : it->second;
    };
    c.log("Rede: " + net("tipoInter") + " " + net("tipoLan") + " proxy " + net("proxy"));
    c.log("CF-e emitidos: " + std::to_string(st.cfeCounter) +
          (st.lastCfeKey.empty() ? std::string() : ", ultimo " + st.lastCfeKey));
    c.log("===================================================");
    return {};
}

std::string extrairLogs(Ctx& c) {
    c.log("Recebida mensagem referente função ExtrairLogs", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    wait(c.st.delayOtherMs);
    superLog(c);
    std::string text;
    for (size_t i = 0; i < c.st.log.size(); ++i) {
        if (i) text += '\n';
        text += c.st.log[i];
    }
    return c.answer("000") + "|" + base64Encode(text);
}

std::string bloquear(Ctx& c) {
    c.log("Recebida mensagem referente função BloquearSAT", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    if (c.st.block != Unblocked) return c.answer("002");
    wait(c.st.delayOtherMs);
    c.st.block = ByTaxpayer;
    c.log("Equipamento bloqueado pelo contribuinte");
    return c.answer("000");
}

std::string desbloquear(Ctx& c) {
    c.log("Recebida mensagem referente função DesbloquearSAT", "AC-SAT");
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    switch (c.st.block) {
    case Unblocked: return c.answer("005");
    case BySefaz: return c.answer("003");
    case Autonomous: return c.answer("006");
    case ForDeactivation: return c.answer("007");
    default: break;
    }
    wait(c.st.delayOtherMs);
    c.st.block = Unblocked;
    c.log("Equipamento desbloqueado pelo contribuinte");
    return c.answer("000");
}

std::string trocarCodigo(Ctx& c) {
    c.log("Recebida mensagem referente função TrocarCodigoDeAtivacao", "AC-SAT");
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
    wait(c.st.delayOtherMs);
    c.st.codeHash = hashCode(*novo);
    c.st.wrongCodes = 0;  // the wrong tries were against the old code
    c.log(opcao == 1 ? "Código de ativação alterado" : "Código de ativação alterado com o código de emergência");
    return c.answer("000");
}

std::string consultarSat(Ctx& c) {
    c.log("Recebida mensagem referente função ConsultarSAT", "AC-SAT");
    wait(c.st.delayOtherMs);
    return c.answer("000");
}

std::string dispatch(Ctx& c) {
    switch (c.fn) {
    case Fn::AtivarSAT: return ativarSat(c);
    case Fn::ComunicarCertificadoICPBRASIL: return comunicarCertificado(c);
    case Fn::EnviarDadosVenda: return enviarDadosVenda(c);
    case Fn::CancelarUltimaVenda: return cancelarUltimaVenda(c);
    case Fn::ConsultarSAT: return consultarSat(c);
    case Fn::TesteFimAFim: return testeFimAFim(c);
    case Fn::ConsultarStatusOperacional: return consultarStatus(c);
    case Fn::ConsultarNumeroSessao: return consultarNumeroSessao(c);
    case Fn::ConfigurarInterfaceDeRede: return configurarRede(c);
    case Fn::AssociarAssinatura: return associarAssinatura(c);
    case Fn::AtualizarSoftwareSAT: return atualizarSoftware(c);
    case Fn::ExtrairLogs: return extrairLogs(c);
    case Fn::BloquearSAT: return bloquear(c);
    case Fn::DesbloquearSAT: return desbloquear(c);
    case Fn::TrocarCodigoDeAtivacao: return trocarCodigo(c);
    case Fn::ConsultarUltimaSessaoFiscal: return consultarUltimaSessaoFiscal(c);
    }
    return unknownError(c.fn, static_cast<int>(c.session));
}

void factoryFill(State& st, const DateTime& now) {
    if (st.dhLastSefaz.empty()) st.dhLastSefaz = stamp14(now);
}

}  // namespace

std::string unknownError(Fn fn, int session) { return head(fn, session, "099"); }

namespace {

// The state as last read or written, and the file as it was then: the file is read again
// only when someone else changed it, and a folder that cannot be written still gives a
// device that remembers for as long as the library stays loaded.
struct Cache {
    bool valid = false;
    State st;
    std::optional<FileStamp> stamp;
    bool lastSaveOk = true;
};

Cache& cache() {
    static Cache c;
    return c;
}

State& currentState() {
    Cache& c = cache();
    const auto stamp = fileStamp();
    if (!c.valid || stamp != c.stamp) {
        if (stamp) {
            loadState(c.st);
        } else if (!(c.valid && !c.lastSaveOk)) {
            c.st = State{};  // no file: a factory-new device
        }
        c.valid = true;
        c.stamp = stamp;
    }
    return c.st;
}

void store(const State& st) {
    Cache& c = cache();
    c.lastSaveOk = saveState(st);
    c.stamp = fileStamp();
}

}  // namespace

std::string answer(Fn fn, const Args& args) {
    const long long session = args.empty() ? 0 : args[0].i;
    std::unique_lock busy(deviceMutex(), std::try_to_lock);
    if (!busy.owns_lock()) return head(fn, session, "098");

    State& st = currentState();
    const DateTime now = deviceNow();
    factoryFill(st, now);
    Ctx c{fn, session, args, st, now};

    // Session numbers are six digits and never one of the last 100.
    bool repeated = false;
    for (const auto& s : st.sessions) repeated = repeated || s.number == session;
    if (session < 1 || session > 999999 || repeated) {
        c.log("Número de sessão inválido: " + std::to_string(session), "SAT", "erro");
        store(st);
        return c.answer("097");
    }

    std::string a = dispatch(c);
    st.sessions.push_back(StoredSession{static_cast<int>(session), a});
    while (st.sessions.size() > kSessionsKept) st.sessions.pop_front();
    if (fn == Fn::EnviarDadosVenda || fn == Fn::CancelarUltimaVenda)
        st.lastFiscal = StoredSession{static_cast<int>(session), a};
    store(st);
    return a;
}

void resetDevice() {
    std::lock_guard busy(deviceMutex());
    Cache& c = cache();
    c.st = State{};
    factoryFill(c.st, deviceNow());
    c.valid = true;
    store(c.st);
}

void setClock(long long secondsSinceEpoch) { freezeClock(secondsSinceEpoch); }

}  // namespace satemu
