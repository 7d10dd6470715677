/*
 * Calls the simulated device through the functions its library exports, and builds and inspects
 * the documents the tests exchange with it. A call wrapper takes a new session number from next(),
 * gets the exported function by name from dev, and copies the answer into a std::string, which the
 * tests then split with fields() and read by position. The production sale and the cancellation
 * carry the same software house and signature that associar() registers by default, so the three
 * have to change together. The checks at the end work on plain strings, with no XML library.
 */
#include "SatDevice.h"

#include "TestAuthority.h"

#include <cctype>
#include <stdexcept>
#include <vector>

// Stepping by 7 through 64 characters visits all of them before repeating, because 7 and 64 share
// no factor: A, H, O, V and so on. The 342 characters plus "==" give the 344 the device documents
// need.
std::string testSignature() {
    std::string s;
    const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 342; ++i) s += abc[(i * 7) % 64];
    return s + "==";
}

// With quick false nothing is written, so a test that wants a full-size key sets the waits itself.
// The key size has to be in place before ativar(), since the key is made at activation.
Sat::Sat(bool quick) {
    if (quick) {
        dev.setStateValue("atrasoAtivacaoMs", "0");
        dev.setStateValue("atrasoAtualizacaoMs", "0");
        dev.setStateValue("atrasoDemaisMs", "0");
        dev.setStateValue("bitsChaveRsa", "1024");
    }
}

// The first number is 100001. Each Sat counts from the same start, so calls made beside it, as in
// the multi-process tests, use ranges of their own.
int Sat::next() { return ++session_; }

namespace {
// Copies the answer, so the result does not depend on the device's buffer. A null pointer and an
// empty answer look the same to the caller.
std::string str(const char* p) { return p ? p : ""; }
// The exported functions take char*, hence the cast. The pointer is good only while the string
// lives; a temporary argument lasts until the end of the full call expression.
char* c(const std::string& s) { return const_cast<char*>(s.c_str()); }
char* c(const char* s) { return const_cast<char*>(s); }
}  // namespace

// The device takes sub before the code and uf last; here both come at the end so that they can be
// left to their defaults.
std::string Sat::ativar(const char* code, const char* cnpj, int uf, int sub) {
    return str(dev.fn<char* (*)(int, int, char*, char*, int)>("AtivarSAT")(next(), sub, c(code), c(cnpj), uf));
}

// An absent signature is sent as a null pointer, while an empty string is sent as a pointer to
// empty text, so tests can try the two cases separately.
std::string Sat::associar(const char* code, const std::string& value, const std::optional<std::string>& signature) {
    return str(dev.fn<char* (*)(int, char*, char*, char*)>("AssociarAssinatura")(
        next(), c(code), c(value), signature ? c(*signature) : nullptr));
}

std::string Sat::consultarSat() { return str(dev.fn<char* (*)(int)>("ConsultarSAT")(next())); }

std::string Sat::status(const char* code) {
    return str(dev.fn<char* (*)(int, char*)>("ConsultarStatusOperacional")(next(), c(code)));
}

std::string Sat::rede(const char* code, const char* doc) {
    return str(dev.fn<char* (*)(int, char*, char*)>("ConfigurarInterfaceDeRede")(next(), c(code), c(doc)));
}

std::string Sat::teste(const char* code, const std::string& sale) {
    return str(dev.fn<char* (*)(int, char*, char*)>("TesteFimAFim")(next(), c(code), c(sale)));
}

std::string Sat::venda(const char* code, const std::string& sale) {
    return str(dev.fn<char* (*)(int, char*, char*)>("EnviarDadosVenda")(next(), c(code), c(sale)));
}

std::string Sat::cancelar(const char* code, const char* key, const std::string& doc) {
    return str(dev.fn<char* (*)(int, char*, char*, char*)>("CancelarUltimaVenda")(next(), c(code), c(key), c(doc)));
}

// Two session numbers are involved: next() identifies this query, and session is the earlier call
// being asked about.
std::string Sat::numeroSessao(const char* code, int session) {
    return str(dev.fn<char* (*)(int, char*, int)>("ConsultarNumeroSessao")(next(), c(code), session));
}

std::string Sat::ultimaFiscal(const char* code) {
    return str(dev.fn<char* (*)(int, char*)>("ConsultarUltimaSessaoFiscal")(next(), c(code)));
}

std::string Sat::atualizar(const char* code) {
    return str(dev.fn<char* (*)(int, char*)>("AtualizarSoftwareSAT")(next(), c(code)));
}

std::string Sat::logs(const char* code) { return str(dev.fn<char* (*)(int, char*)>("ExtrairLogs")(next(), c(code))); }

std::string Sat::bloquear(const char* code) {
    return str(dev.fn<char* (*)(int, char*)>("BloquearSAT")(next(), c(code)));
}

std::string Sat::desbloquear(const char* code) {
    return str(dev.fn<char* (*)(int, char*)>("DesbloquearSAT")(next(), c(code)));
}

std::string Sat::trocar(const char* code, int opcao, const char* novo, const char* conf) {
    return str(dev.fn<char* (*)(int, char*, int, char*, char*)>("TrocarCodigoDeAtivacao")(next(), c(code), opcao,
                                                                                          c(novo), c(conf)));
}

std::string Sat::comunicar(const char* code, const char* cert) {
    return str(dev.fn<char* (*)(int, char*, char*)>("ComunicarCertificadoICPBRASIL")(next(), c(code), c(cert)));
}

// Activation with sub 3 asks for the request. The size is tested first, so f[1] and f[5] are read
// only when six fields came back.
std::string Sat::issuedCertificate(const char* code) {
    auto f = fields(ativar(code, kTaxpayer, kUfSp, 3));
    if (f.size() == 6 && f[1] == "04006") return TestAuthority::instance().issue(base64Decode(f[5]));
    return TestAuthority::instance().certificatePem();
}

// Both calls use the default code, and association comes second because it presents the code that
// activation set. A failure throws, which stops the test before it goes on with an unprepared
// device.
void Sat::ready() {
    if (fields(ativar())[1] != "04000") throw std::runtime_error("activation failed");
    if (fields(associar())[1] != "13000") throw std::runtime_error("association failed");
}

namespace {
// Values are inserted as they are, so item text must already be escaped, for example &amp; for an
// ampersand. Unlike the other arguments, dest is a whole element, which lets a caller pass an
// empty <dest/>.
std::string saleOf(const std::string& sh, const std::string& sig, const std::string& taxpayer, const std::string& ie,
                   const std::string& dest, const std::string& item) {
    // The amounts belong together: 1.0000 x 654.320 gives 654.32, the figure in both vBC elements
    // and the vCFe the signature test looks for. The payment of 2000.00 covers it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>" + sh +
           "</CNPJ><signAC>" + sig + "</signAC><numeroCaixa>099</numeroCaixa></ide><emit><CNPJ>" + taxpayer +
           "</CNPJ><IE>" + ie + "</IE><cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit>" + dest +
           "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>" + item +
           "</xProd><CFOP>5001</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>654.320</vUnCom>"
           "<indRegra>A</indRegra></prod><imposto><vItem12741>1.00</vItem12741><ICMS><ICMS00><Orig>0</Orig>"
           "<CST>00</CST><pICMS>12.00</pICMS></ICMS00></ICMS><PIS><PISAliq><CST>01</CST><vBC>654.32</vBC>"
           "<pPIS>0.0600</pPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>654.32</vBC>"
           "<pCOFINS>0.0400</pCOFINS></COFINSAliq></COFINS></imposto></det><total>"
           "<vCFeLei12741>1.00</vCFeLei12741></total><pgto><MP><cMP>01</cMP><vMP>2000.00</vMP></MP></pgto>"
           "</infCFe></CFe>";
}
}  // namespace

std::string productionSale(const std::string& taxpayer, const std::string& item) {
    return saleOf(kSoftwareHouse, testSignature(), taxpayer, "111111111111",
                  "<dest><CNPJ>16716114000172</CNPJ></dest>", item);
}

// The zeros keep the lengths of the production values: 14 for the CNPJ, 344 for the signature and
// 12 for the IE.
std::string activationSale(const std::string& taxpayer) {
    return saleOf(std::string(14, '0'), std::string(344, '0'), taxpayer, std::string(12, '0'), "<dest/>",
                  "MiniPc Vorla");
}

// The key is the one also passed to cancelar(), with its three-character prefix still on it, as it
// stands in the sale's answer.
std::string cancellation(const std::string& key) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"" + key + "\"><ide><CNPJ>" +
           std::string(kSoftwareHouse) + "</CNPJ><signAC>" + testSignature() +
           "</signAC><numeroCaixa>002</numeroCaixa></ide><emit/><dest/><total/><infAdic/></infCFe></CFeCanc>";
}

std::vector<std::string> fields(const std::string& answer) { return splitFields(answer); }

// Matches an opening tag without attributes and stops at the first closing tag of that name. The
// text comes back raw, with entities not decoded, and an empty element gives the same result as a
// missing one.
std::string element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    auto b = xml.find(open);
    if (b == std::string::npos) return {};
    b += open.size();
    auto e = xml.find("</" + name + ">", b);
    return e == std::string::npos ? std::string() : xml.substr(b, e - b);
}

// Makes one pass with a stack of open element names. The reason is written to why only on failure,
// so a caller's string is untouched on success.
bool wellFormed(const std::string& x, std::string* why) {
    auto bad = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    std::vector<std::string> stack;
    size_t p = 0;
    bool rootClosed = false;
    while (p < x.size()) {
        if (x[p] == '<') {
            if (x.compare(p, 2, "<?") == 0) {
                auto e = x.find("?>", p);
                if (e == std::string::npos) return bad("unterminated declaration");
                p = e + 2;
                continue;
            }
            // The tag ends at the first '>', so an attribute value has to write that character as
            // &gt;.
            auto e = x.find('>', p);
            if (e == std::string::npos) return bad("unterminated tag");
            std::string t = x.substr(p + 1, e - p - 1);
            p = e + 1;
            if (!t.empty() && t[0] == '/') {
                if (stack.empty() || stack.back() != t.substr(1)) return bad("mismatched </" + t.substr(1) + ">");
                stack.pop_back();
                if (stack.empty()) rootClosed = true;
                continue;
            }
            bool selfClosing = !t.empty() && t.back() == '/';
            // The slash is dropped before the name and attributes are read, so "dest/" gives the
            // name "dest".
            if (selfClosing) t.pop_back();
            std::string name = t.substr(0, t.find(' '));
            if (name.empty()) return bad("empty tag name");
            if (rootClosed) return bad("second root");
            // attributes: name="value" pairs
            size_t q = name.size();
            // For det nItem="1", q starts at 3, skips the space, finds '=' at 9 and the closing
            // quote at 12, and ends at 13, the size of the tag. The test on eq + 1 keeps the look
            // at the opening quote inside the string.
            while (q < t.size()) {
                if (t[q] == ' ') {
                    ++q;
                    continue;
                }
                auto eq = t.find('=', q);
                if (eq == std::string::npos || eq + 1 >= t.size() || t[eq + 1] != '"') return bad("attribute in " + name);
                auto close = t.find('"', eq + 2);
                if (close == std::string::npos) return bad("unterminated attribute in " + name);
                if (t.substr(eq + 2, close - eq - 2).find('<') != std::string::npos) return bad("< in attribute");
                q = close + 1;
            }
            if (!selfClosing) stack.push_back(name);
            else if (stack.empty()) rootClosed = true;
        } else {
            // The cast matters for accented text: std::isspace is undefined for negative values
            // other than EOF.
            if (stack.empty() && !std::isspace(static_cast<unsigned char>(x[p]))) return bad("text outside root");
            // A bare '&' fails because the text up to the next ';' is not a known name. Numeric
            // references are accepted on their '#' alone.
            if (x[p] == '&') {
                auto semi = x.find(';', p);
                std::string ent = semi == std::string::npos ? "" : x.substr(p + 1, semi - p - 1);
                if (ent != "amp" && ent != "lt" && ent != "gt" && ent != "quot" && ent != "apos" &&
                    (ent.empty() || ent[0] != '#'))
                    return bad("bad entity");
            }
            ++p;
        }
    }
    if (!stack.empty()) return bad("unclosed <" + stack.back() + ">");
    // Reached with an empty stack and no root seen, as for empty input or a lone declaration.
    if (!rootClosed) return bad("no root");
    return true;
}

// Modulo 11 with weights 2 to 9 from the right, starting again at 2 on the ninth digit. For "123"
// the sum is 3x2 + 2x3 + 1x4 = 16, the remainder 5 and the digit 6. Remainders 0 and 1 would give
// 11 and 10, so both become 0. The input must be decimal digits only.
int keyCheckDigit(const std::string& d) {
    int sum = 0, w = 2;
    for (size_t i = d.size(); i-- > 0;) {
        sum += (d[i] - '0') * w;
        w = w == 9 ? 2 : w + 1;
    }
    int r = 11 - sum % 11;
    return r >= 10 ? 0 : r;
}

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // n is the number of continuation bytes the lead byte announces: C3 gives 1, so C3 A9
        // passes and i moves on by 2. A continuation byte in lead position gives -1.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0) return false;
        // The bound is tested before the byte is read, so a sequence cut off at the end of the
        // string is rejected.
        for (int k = 1; k <= n; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}
