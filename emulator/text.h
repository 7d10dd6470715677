// Small text helpers of the device: Base64, UTF-8, SHA-256, XML escaping, document numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace satemu {

std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, padding at the end; returns false on anything else.
bool base64Decode(std::string_view text, std::string& out);

bool isValidUtf8(std::string_view s);
// Windows-1252 (a superset of ISO-8859-1's printable range) to UTF-8.
std::string cp1252ToUtf8(std::string_view s);

// SHA-256 digest, 32 raw bytes.
std::string sha256(std::string_view data);
std::string toHex(std::string_view bytes);

std::string xmlEscape(std::string_view s);

bool allDigits(std::string_view s);
bool isCnpj(std::string_view s);  // 14 digits with both check digits right
bool isCpf(std::string_view s);   // 11 digits with both check digits right

// Access-key check digit: modulo 11 over the digits, weights 2..9 from the right.
int accessKeyCheckDigit(std::string_view digits43);

// Values kept as integers of 1/10000: parses "12", "12.3", "654.320" (at most 4 decimals).
bool parseDecimal(std::string_view s, int64_t& tenThousandths);
// Two decimals, rounding half away from zero.
std::string formatCents(int64_t cents);

}  // namespace satemu
