// Conversions between the UTF-16LE text of the wire and the UTF-8 text of the engine.
#pragma once
#include <cstdint>
#include <string>

namespace standin::tds {

// UTF-16LE bytes (n bytes, n may be odd: the last byte is ignored) to UTF-8.
// An unpaired surrogate becomes U+FFFD, as a lossless answer is impossible.
void Utf16ToUtf8(const uint8_t* data, size_t n, std::string& out);
std::string Utf16ToUtf8(const uint8_t* data, size_t n);

// UTF-8 to UTF-16LE bytes, appended to out.  Malformed UTF-8 becomes U+FFFD.
void Utf8ToUtf16(const std::string& s, std::string& out);
std::string Utf8ToUtf16(const std::string& s);

// The number of UTF-16 code units that UTF-8 text needs.
size_t Utf16Units(const std::string& s);

// Decodes one code point of UTF-8 at s[i], advancing i; malformed input gives U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i);
void AppendUtf8(char32_t cp, std::string& out);

}  // namespace standin::tds
