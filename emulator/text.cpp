/*
 * Stateless helpers that work on raw bytes and ASCII ranges, independent of locale. The validators
 * and parsers answer false for bad input instead of throwing, and the document checks run
 * allDigits first, because the shared modulo 11 routine subtracts '0' from each character without
 * looking. Bytes are cast to uint8_t before shifting or indexing, since char may be signed and a
 * byte from 0x80 up would turn negative.
 */
#include "text.h"

#include <array>
#include <cstring>

namespace satemu {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. A single byte 0x4D becomes
// 0x4D0000, indexes 19 and 16, giving "TQ==".
std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Empty text decodes to empty output and true. On false, out may hold the bytes decoded so far, so
// callers must not use it.
bool base64Decode(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    uint32_t buf = 0;
    int bits = 0;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            // '=' is accepted only in the last two positions; the pad test below then rejects data
            // after it, as in "TQ=A".
            if (i + 2 < text.size()) return false;
            ++pad;
            continue;
        }
        if (pad) return false;
        int v = b64Value(c);
        if (v < 0) return false;
        // At most 12 bits are pending at once, so older bits may fall off the top of buf without
        // harm.
        buf = (buf << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buf >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

// Reads the length from the lead byte, gathers the continuation bytes into cp, then checks the
// resulting code point. Empty text is valid.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        uint8_t c = uint8_t(s[i]);
        int n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            // The sequence is cut off by the end of the text.
            if (i + k >= s.size()) return false;
            uint8_t d = uint8_t(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects overlong forms: C0 80 has the right bit pattern but decodes to 0, which must
        // take one byte.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
        // Surrogates and values past the Unicode limit are refused, such as F4 90 80 80, which
        // gives 0x110000.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Doesn't check whether the input is UTF-8 already; converting such text would encode it twice.
std::string cp1252ToUtf8(std::string_view s) {
    // Only 0x80 to 0x9F need a table, as the other bytes equal their code point. The five
    // unassigned positions give U+FFFD. Byte 0x80 maps to 0x20AC and comes out as E2 82 AC.
    static const uint16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        uint8_t c = uint8_t(ch);
        uint32_t cp = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {
// Round constants fixed by SHA-256, one for each of the 64 rounds.
const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: a shift by 32 bits is undefined.
uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
}  // namespace

std::string sha256(std::string_view data) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg(data);
    uint64_t bitLen = uint64_t(data.size()) * 8;
    // Padding is a 0x80 byte, zeros up to 56 modulo 64, then the bit length as 8 big-endian bytes.
    // A 3-byte input fills one block of 64; a 56-byte input has no room left for the length and
    // takes two.
    msg += char(0x80);
    while (msg.size() % 64 != 56) msg += char(0);
    for (int i = 7; i >= 0; --i) msg += char((bitLen >> (i * 8)) & 0xFF);
    for (size_t off = 0; off < msg.size(); off += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint8_t(msg[off + 4 * i]) << 24) | (uint8_t(msg[off + 4 * i + 1]) << 16) |
                   (uint8_t(msg[off + 4 * i + 2]) << 8) | uint8_t(msg[off + 4 * i + 3]);
        // Stretches the block's 16 words to 64, each depending on words already computed.
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            uint32_t ch = (e & f) ^ (~e & g);
            uint32_t t1 = hh + S1 + ch + K[i] + w[i];
            uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            uint32_t mj = (a & b) ^ (a & c) ^ (b & c);
            uint32_t t2 = S0 + mj;
            // Shifted from the last variable back, so each value is copied before it is
            // overwritten.
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the previous hash chains the blocks, so their order affects the digest.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    std::string out;
    for (uint32_t v : h)
        for (int i = 3; i >= 0; --i) out += char((v >> (i * 8)) & 0xFF);
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += d[uint8_t(c) >> 4];
        out += d[uint8_t(c) & 15];
    }
    return out;
}

// Apostrophes pass through, so attribute values must stand in double quotes. Apply it once, to raw
// text: a second pass would escape the ampersands again.
std::string xmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool allDigits(std::string_view s) {
    // Empty text isn't a number, and callers rely on this to refuse missing parts.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {
// Weights run from 2 at the rightmost digit up to maxWeight, then start again at 2. For "15", 5*2
// + 1*3 = 13, the remainder is 2 and the digit 9. Remainders 0 and 1 would give 11 and 10, which
// become 0.
int mod11Digit(std::string_view digits, int maxWeight) {
    int sum = 0, w = 2;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * w;
        w = w == maxWeight ? 2 : w + 1;
    }
    int r = 11 - sum % 11;
    return r >= 10 ? 0 : r;
}
}  // namespace

bool isCnpj(std::string_view s) {
    if (s.size() != 14 || !allDigits(s)) return false;
    // Fourteen zeros would pass the arithmetic, so numbers made of one repeated digit are refused
    // first.
    if (s.find_first_not_of(s[0]) == std::string_view::npos) return false;
    // The second check digit is computed over the first one as well, hence 13 digits.
    return mod11Digit(s.substr(0, 12), 9) == s[12] - '0' && mod11Digit(s.substr(0, 13), 9) == s[13] - '0';
}

bool isCpf(std::string_view s) {
    if (s.size() != 11 || !allDigits(s)) return false;
    if (s.find_first_not_of(s[0]) == std::string_view::npos) return false;
    // Maximum weight 11 means the weights never wrap over these 9 or 10 digits, unlike for a CNPJ.
    return mod11Digit(s.substr(0, 9), 11) == s[9] - '0' && mod11Digit(s.substr(0, 10), 11) == s[10] - '0';
}

// Expects the key without its last digit; neither length nor content is checked here.
int accessKeyCheckDigit(std::string_view digits43) { return mod11Digit(digits43, 9); }

// Takes no sign, and digits are required on both sides of a point, so ".5" and "12." fail. out is
// left untouched on failure.
bool parseDecimal(std::string_view s, int64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    size_t dot = s.find('.');
    std::string_view ip = s.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // Twelve whole digits times 10000 stay below 10^16, well inside int64_t.
    if (!allDigits(ip) || ip.size() > 12) return false;
    if (dot != std::string_view::npos && (!allDigits(fp) || fp.size() > 4)) return false;
    int64_t v = 0;
    for (char c : ip) v = v * 10 + (c - '0');
    int64_t f = 0;
    // Missing decimals count as zeros: "654.320" gives 3200 here and 6543200 in all.
    for (size_t i = 0; i < 4; ++i) f = f * 10 + (i < fp.size() ? fp[i] - '0' : 0);
    out = v * 10000 + f;
    return true;
}

std::string formatCents(int64_t cents) {
    bool neg = cents < 0;
    // The sign is kept apart because -5 / 100 is 0 and would lose it; -5 comes out as "-0.05".
    if (neg) cents = -cents;
    // Built by appending: prepending a C string to a temporary ("0" + frac) makes GCC 12 at -O3
    // warn of an overlapping copy (-Wrestrict) that cannot happen.
    std::string out = neg ? "-" : "";
    out += std::to_string(cents / 100);
    // Keeps two decimals when the remainder has one digit: 1205 gives "12", ".0" and "5".
    out += cents % 100 < 10 ? ".0" : ".";
    out += std::to_string(cents % 100);
    return out;
}

}  // namespace satemu
