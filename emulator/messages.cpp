// The messages of the standard's return codes, the common head of every answer, and what a
// call works with.
#include "context.h"
#include "store.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace satemu {

namespace {

// Built on the first call and kept for the life of the process. The keys are whole return codes,
// the function's two-digit family followed by the three-digit tail, so the same tail can mean
// different things: 04002 is an invalid CNPJ, 06002 a device not yet activated.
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

// One shape for the whole process, not one per call; atomic because it can be set while another
// thread is composing an answer.
std::atomic<AnswerShape> gShape{AnswerShape::FourDigitCode};

// Session numbers from 1 to 999999 are padded to six digits, so 42 gives "000042". Others, such as
// 0 or 1000000, are echoed as they came, so that the caller sees the number it sent.
std::string sessionText(long long s) {
    if (s < 1 || s > 999999) return std::to_string(s);
    char b[16];
    std::snprintf(b, sizeof b, "%06lld", s);
    return b;
}

}  // namespace

// The table goes before the shared tails, because a family may give a tail its own meaning: 04001
// is in the table as a certificate error, while 06001 is not and falls through to the invalid
// activation code. The code needs at least two characters, or substr throws.
std::string standardMessage(const std::string& code) {
    auto it = messages().find(code);
    if (it != messages().end()) return it->second;
    const std::string tail = code.substr(2);
    if (tail == "001") return "Código de ativação inválido";
    if (tail == "097") return "Número de sessão inválido";
    if (tail == "098") return "SAT em processamento. Tente novamente.";
    return "Erro desconhecido";
}

// The common head: session, code, the four-digit code where the function has one, message,
// and the tax authority's (empty) code and message.
std::string head(Fn fn, long long session, const std::string& tail, const std::string& detail,
                 const std::string& rejection) {
    const FnInfo& fi = info(fn);
    const std::string code = std::string(fi.family) + tail;
    // As recorded from real devices, only emitted documents (06000, 07000) carry the field.
    const bool recorded = gShape.load() == AnswerShape::Recorded;
    // In the recorded shape the field needs a successful tail as well, and AssociarAssinatura goes
    // without it even then. In the other shape the function's own flag decides alone.
    const bool field = fi.extraCode && (!recorded || (tail == "000" && fn != Fn::AssociarAssinatura));
    std::string msg = standardMessage(code);
    std::string cause = detail;
    // Without the field the rejection code would be lost, so it moves into the message: code 1999
    // with detail "x" becomes "rejeição 1999: x".
    if (!field && !rejection.empty()) cause = "rejeição " + rejection + (detail.empty() ? "" : ": " + detail);
    if (!cause.empty()) msg += " - " + cause;
    std::string a = sessionText(session) + "|" + code + "|";
    // Success is "0000". With the field, session 42, family 06, tail 010, rejection 1999 and
    // detail "x" give "000042|06010|1999|Erro de validação do conteúdo - x||"; the two closing
    // bars delimit the tax authority's empty code and message.
    if (field) a += (rejection.empty() ? std::string("0000") : rejection) + "|";
    return a + msg + "||";
}

void useAnswerShape(AnswerShape shape) { gShape = shape; }

const std::optional<std::string>& Ctx::text(size_t i) const {
    // A reference is returned, so an index past the arguments needs an empty object that outlives
    // the call. The caller sees it just as a null text.
    static const std::optional<std::string> none;
    return i < args.size() ? args[i].text : none;
}

// A missing argument and a text argument both give 0, which cannot be told from a received 0;
// where that matters, look at the argument itself.
long long Ctx::integer(size_t i) const { return i < args.size() ? args[i].i : 0; }

std::string Ctx::answer(const std::string& tail, const std::string& detail) const {
    return head(fn, session, tail, detail);
}

std::string Ctx::rejected(const std::string& tail, const std::string& rejection, const std::string& detail) const {
    return head(fn, session, tail, detail, rejection);
}

void Ctx::log(const std::string& line, const char* origin, const char* level) {
    // The clock is read for each line, so lines written before and after a simulated wait carry
    // different times.
    DateTime t = deviceNow();
    st.newLog.push_back(logStamp(t) + "|" + origin + "|" + level + "|" + line);
}

// The table of functions says which kind of wait applies, and the state how long it is in
// milliseconds.
void Ctx::delay() const {
    int ms = 0;
    switch (info(fn).delay) {
    case Delay::None: return;
    case Delay::Activation: ms = st.delayActivationMs; break;
    case Delay::Update: ms = st.delayUpdateMs; break;
    case Delay::Other: ms = st.delayOtherMs; break;
    }
    // Zero or a negative setting returns before the store is marked, so such a call never shows as
    // waiting.
    if (ms <= 0) return;
    // The mark surrounds the sleep alone and has to be removed after it, or the device would go on
    // looking busy.
    store.waiting(true);
    // Capped at 600000 ms, ten minutes, whatever the settings ask for.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 600000)));
    store.waiting(false);
}

}  // namespace satemu
