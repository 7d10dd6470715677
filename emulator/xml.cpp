/*
 * Decodes a byte buffer to UTF-8 and reads it by recursive descent into a tree of elements.
 * parseXml picks the conversion from the declared encoding, then runs one Parser over the text:
 * blanks and comments, the root element, the same again, and finally a check that nothing is left.
 * The Parser's methods share the cursor p and the message in error; a method that returns false
 * has gone through fail, so callers just pass the false on. The lookups return pointers into the
 * tree, which stay valid only while the tree lives unchanged.
 */
#include "xml.h"

#include "text.h"

#include <algorithm>
#include <cctype>

namespace satemu {

// Looks at direct children only and gives the first match in document order. The name is compared
// whole, prefix included.
const XmlElement* XmlElement::child(std::string_view n) const {
    for (const auto& c : children)
        if (c->name == n) return c.get();
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view n) const {
    std::vector<const XmlElement*> r;
    for (const auto& c : children)
        if (c->name == n) r.push_back(c.get());
    return r;
}

const std::string* XmlElement::attr(std::string_view n) const {
    for (const auto& a : attrs)
        if (a.first == n) return &a.second;
    return nullptr;
}

const std::string* XmlElement::childText(std::string_view n) const {
    const XmlElement* c = child(n);
    // A child that is present but empty gives a pointer to an empty string, so callers can tell it
    // from a missing one.
    return c ? &c->text : nullptr;
}

namespace {

// The root is read at depth 0, so 65 nested levels pass and the next is refused. Since element
// calls itself for each level, this also bounds the call stack.
constexpr int kMaxDepth = 64;

struct Parser {
    std::string_view s;
    size_t p = 0;
    std::string error;

    bool fail(const std::string& why) {
        // The first failure wins, as it is the closest to the cause. The position is a byte offset
        // into the UTF-8 text, after any conversion and without the byte order mark.
        if (error.empty()) error = why + " (posição " + std::to_string(p) + ")";
        return false;
    }
    bool eof() const { return p >= s.size(); }
    // Needs p <= s.size(), because substr throws beyond that; at the end it compares an empty
    // piece and gives false.
    bool startsWith(std::string_view t) const { return s.substr(p, t.size()) == t; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace() {
        while (!eof() && isSpace(s[p])) ++p;
    }
    static bool nameStart(char c) {
        // The cast matters: std::isalpha is undefined for negative values, which bytes from 0x80
        // up have where char is signed.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':';
    }
    static bool nameChar(char c) {
        return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }
    bool name(std::string& out) {
        if (eof() || !nameStart(s[p])) return fail("nome esperado");
        size_t b = p;
        while (!eof() && nameChar(s[p])) ++p;
        out.assign(s.substr(b, p - b));
        return true;
    }
    // Character data up to `stop`, with entities resolved.
    bool chars(std::string& out, char stop, bool inAttr) {
        // Returns true at the stop character, at a '<' in element text and at the end of input
        // alike, so the caller must look at what it stopped on.
        while (!eof() && s[p] != stop) {
            char c = s[p];
            if (c == '<') {
                if (inAttr) return fail("'<' em valor de atributo");
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20 && !isSpace(c)) return fail("caractere de controle");
            if (c == '&') {
                size_t semi = s.find(';', p);
                // Allows at most nine characters between '&' and ';', enough for "#x10FFFF", and
                // keeps a stray '&' from pairing with a distant semicolon.
                if (semi == std::string_view::npos || semi - p > 10) return fail("entidade malformada");
                std::string_view ent = s.substr(p + 1, semi - p - 1);
                if (ent == "lt") out += '<';
                else if (ent == "gt") out += '>';
                else if (ent == "amp") out += '&';
                else if (ent == "quot") out += '"';
                else if (ent == "apos") out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    unsigned long cp = 0;
                    bool hex = ent[1] == 'x';
                    std::string_view num = ent.substr(hex ? 2 : 1);
                    if (num.empty()) return fail("referência de caractere malformada");
                    for (char d : num) {
                        int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                : hex && std::isxdigit(static_cast<unsigned char>(d))
                                    ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                    : -1;
                        if (v < 0) return fail("referência de caractere malformada");
                        cp = cp * (hex ? 16 : 10) + v;
                        // Checked after each digit, so cp cannot overflow however many digits
                        // follow.
                        if (cp > 0x10FFFF) return fail("referência de caractere fora da faixa");
                    }
                    // Refuses control characters other than tab, line feed and carriage return,
                    // and the surrogates, which have no valid UTF-8 form.
                    if ((cp < 0x20 && cp != 9 && cp != 10 && cp != 13) || (cp >= 0xD800 && cp <= 0xDFFF))
                        return fail("referência de caractere inválida");
                    if (cp < 0x80) out += char(cp);
                    else if (cp < 0x800) {
                        // For example, "&#233;" gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9, the two
                        // bytes of "é".
                        out += char(0xC0 | (cp >> 6));
                        out += char(0x80 | (cp & 0x3F));
                    } else if (cp < 0x10000) {
                        out += char(0xE0 | (cp >> 12));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xF0 | (cp >> 18));
                        out += char(0x80 | ((cp >> 12) & 0x3F));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    }
                } else {
                    return fail("entidade desconhecida");
                }
                p = semi + 1;
                continue;
            }
            out += c;
            ++p;
        }
        return true;
    }
    bool comment() {  // at "<!--"
        // The search starts after the opening four characters, so "<!-->" does not close itself.
        size_t e = s.find("-->", p + 4);
        if (e == std::string_view::npos) return fail("comentário sem fim");
        p = e + 3;
        return true;
    }
    bool pi() {  // at "<?"
        size_t e = s.find("?>", p + 2);
        if (e == std::string_view::npos) return fail("instrução sem fim");
        p = e + 2;
        return true;
    }
    bool misc() {  // comments, processing instructions and blanks outside the root
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!comment()) return false;
            } else if (startsWith("<?")) {
                if (!pi()) return false;
            } else {
                return true;
            }
        }
    }
    bool element(XmlElement& el, int depth) {
        if (depth > kMaxDepth) return fail("aninhamento profundo demais");
        if (!startsWith("<")) return fail("elemento esperado");
        ++p;
        if (!name(el.name)) return false;
        for (;;) {
            // Must be read before skipSpace moves the cursor; it is what refuses a="1"b="2".
            bool spaced = !eof() && isSpace(s[p]);
            skipSpace();
            if (eof()) return fail("marca sem fim");
            if (startsWith("/>")) {
                p += 2;
                return true;
            }
            if (s[p] == '>') {
                ++p;
                break;
            }
            if (!spaced) return fail("espaço esperado entre atributos");
            std::string an, av;
            if (!name(an)) return false;
            skipSpace();
            if (eof() || s[p] != '=') return fail("'=' esperado");
            ++p;
            skipSpace();
            if (eof() || (s[p] != '"' && s[p] != '\'')) return fail("aspas esperadas");
            // Only the quote that opened the value closes it, so a='x"y' is accepted.
            char q = s[p++];
            if (!chars(av, q, true)) return false;
            // chars also succeeds when the input runs out, so the closing quote still has to be
            // confirmed.
            if (eof()) return fail("valor de atributo sem fim");
            ++p;
            if (el.attr(an)) return fail("atributo repetido");
            el.attrs.emplace_back(std::move(an), std::move(av));
        }
        for (;;) {
            // Text is appended across children: "a<b/>c" leaves "ac" in text. A raw NUL stops
            // chars here too, and then falls through to the child branch, where element refuses
            // it.
            if (!chars(el.text, '\0', false)) return false;
            if (eof()) return fail("elemento <" + el.name + "> sem fim");
            if (startsWith("</")) {
                p += 2;
                std::string en;
                if (!name(en)) return false;
                if (en != el.name) return fail("</" + en + "> não fecha <" + el.name + ">");
                skipSpace();
                if (eof() || s[p] != '>') return fail("'>' esperado");
                ++p;
                return true;
            }
            if (startsWith("<!--")) {
                if (!comment()) return false;
            } else if (startsWith("<![CDATA[")) {
                size_t e = s.find("]]>", p + 9);
                if (e == std::string_view::npos) return fail("CDATA sem fim");
                // Copied as it stands: entities are not resolved inside CDATA.
                el.text.append(s.substr(p + 9, e - p - 9));
                p = e + 3;
            } else if (startsWith("<?")) {
                // The specific openings are tested before the general "<!", which would otherwise
                // refuse comments and CDATA.
                if (!pi()) return false;
            } else if (startsWith("<!")) {
                return fail("declaração não suportada");
            } else {
                auto c = std::make_unique<XmlElement>();
                if (!element(*c, depth + 1)) return false;
                el.children.push_back(std::move(c));
            }
        }
    }
};

std::string lower(std::string v) {
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v;
}

// The encoding named by the XML declaration, if there is one.
std::string declaredEncoding(std::string_view s) {
    // Without a complete declaration at the very start the result is empty, which parseXml treats
    // as UTF-8.
    if (s.substr(0, 5) != "<?xml") return {};
    size_t end = s.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = s.substr(0, end);
    size_t e = decl.find("encoding");
    if (e == std::string_view::npos) return {};
    size_t q = decl.find_first_of("\"'", e);
    if (q == std::string_view::npos) return {};
    size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string_view::npos) return {};
    return std::string(decl.substr(q + 1, q2 - q - 1));
}

}  // namespace

// doc should come in empty, since the parser appends to the root's attributes, text and children.
// After a failure it may hold a partial tree.
bool parseXml(std::string_view bytes, XmlDocument& doc, std::string& error, bool eightBitFallback) {
    // Removed first, because declaredEncoding expects "<?xml" at offset 0.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    doc.encoding = declaredEncoding(bytes);
    std::string enc = lower(doc.encoding);
    // Owns the bytes that the view points to after a conversion, so it must outlive the parser.
    std::string converted;
    if (enc.empty() || enc == "utf-8" || enc == "utf8") {
        if (!isValidUtf8(bytes)) {
            if (!eightBitFallback) {
                error = "texto não é UTF-8 válido";
                return false;
            }
            converted = cp1252ToUtf8(bytes);
            bytes = converted;
        }
    } else if (enc == "iso-8859-1" || enc == "latin1" || enc == "windows-1252" || enc == "cp1252") {
        // Windows-1252 differs from ISO-8859-1 only in 0x80 to 0x9F, so one conversion serves both
        // names.
        converted = cp1252ToUtf8(bytes);
        bytes = converted;
    } else {
        error = "codificação não suportada: " + doc.encoding;
        return false;
    }
    Parser ps;
    ps.s = bytes;
    if (!ps.misc() || !ps.element(doc.root, 0) || !ps.misc()) {
        error = ps.error;
        return false;
    }
    // The last misc stops without error at anything it does not know, such as a second root or
    // loose text.
    if (!ps.eof()) {
        error = "conteúdo após o elemento raiz";
        return false;
    }
    return true;
}

}  // namespace satemu
