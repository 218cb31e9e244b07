// Text rules of the collation: UTF-8 walking, case folding, comparison, code page mapping.
#include "engine/Text.h"

#include <iconv.h>
#include <string>

namespace standin {

// Decodes one UTF-8 code point at s[i], advancing i.  A malformed byte stands for itself
// so that no input is lost.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = s[i];
    if (c < 0x80) { ++i; return c; }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    if (extra == 0 || i + extra >= s.size()) { ++i; return c; }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = s[i + k];
        if ((d & 0xC0) != 0x80) { ++i; return c; }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
    }
}

// The length in UTF-16 units, which is how nvarchar lengths are measured: one per lead byte,
// two for the four-byte sequences that need a surrogate pair.
size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? ((c >= 0xF0) ? 2 : 1) : 0;
    return n;
}

// The number of characters.
size_t CharLength(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;   // count lead bytes
    return n;
}

// The first n characters of s.
std::string CharPrefix(std::string_view s, size_t n) {
    size_t i = 0;
    while (n > 0 && i < s.size()) { NextCodePoint(s, i); --n; }
    return std::string(s.substr(0, i));
}

// Lower-cases one character for comparison.  Covers the alphabets a Czech collation meets.
char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The folded form of a text, used as the key of names.
std::string FoldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        if (c < 0x80) { out += char((c >= 'A' && c <= 'Z') ? c + 32 : c); ++i; continue; }
        AppendUtf8(out, FoldChar(NextCodePoint(s, i)));
    }
    return out;
}

// Compares two texts as the collation does: letter case and trailing blanks do not count.
int CompareText(std::string_view a, std::string_view b) {
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = FoldChar(NextCodePoint(a, i)), y = FoldChar(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Names compare case-insensitively; trailing blanks of a name are part of it, but SQL Server
// ignores them there too.
bool EqualNames(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

// Learns from iconv which characters the code page holds.
CodePage::CodePage(int number) : number_(number), representable_(0x10000, false) {
    for (char32_t c = 0; c < 0x80; ++c) representable_[c] = true;
    std::string name = "CP" + std::to_string(number);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == (iconv_t)-1) {
        for (char32_t c = 0x80; c < 0x100; ++c) representable_[c] = true;   // unknown: Latin-1
        return;
    }
    for (int b = 0x80; b < 0x100; ++b) {
        char in = char(b);
        char32_t out = 0;
        char* ip = &in;
        char* op = reinterpret_cast<char*>(&out);
        size_t il = 1, ol = 4;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && ol == 0 && out < 0x10000) representable_[out] = true;
    }
    iconv_close(cd);
}

// Replaces every character the code page cannot hold by '?', as SQL Server does when
// Unicode text is stored in varchar.
std::string CodePage::Narrow(std::string_view s) const {
    bool plain = true;
    for (unsigned char c : s) if (c >= 0x80) { plain = false; break; }
    if (plain) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = NextCodePoint(s, i);
        if (c < 0x10000 && representable_[c]) AppendUtf8(out, c);
        else out += '?';
    }
    return out;
}

}  // namespace standin
