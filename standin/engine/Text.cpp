// Text rules of the collation: UTF-8 walking, case folding, comparison, code page mapping.
#include "engine/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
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

namespace {

// One collation element: the letter it sorts as (primary) and its accent (secondary).
struct Element {
    uint32_t primary;
    uint32_t secondary;
};

constexpr uint32_t kLetters = 0x10000;   // letters sort after digits and punctuation

uint32_t LetterWeight(char32_t base) { return kLetters + uint32_t(base - 'a') * 16; }

// The letter and accent of a lower-case character.  Czech sorts č, ř, š, ž as letters of
// their own after c, r, s, z; its other accented letters sort with their base letter and
// differ only by the accent.
Element ElementOf(char32_t c) {
    if (c >= 'a' && c <= 'z') return {LetterWeight(c), 0};
    if (c < 0x80) return {uint32_t(c), 0};
    switch (c) {
        case 0x10D: return {LetterWeight('c') + 8, 0};   // č
        case 0x159: return {LetterWeight('r') + 8, 0};   // ř
        case 0x161: return {LetterWeight('s') + 8, 0};   // š
        case 0x17E: return {LetterWeight('z') + 8, 0};   // ž
        default: break;
    }
    static const struct { char32_t from; char base; } accented[] = {
        {0xE0, 'a'}, {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'a'}, {0xE7, 'c'}, {0xE8, 'e'},
        {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'}, {0xEC, 'i'}, {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'i'}, {0xF1, 'n'},
        {0xF2, 'o'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'}, {0xF8, 'o'}, {0xF9, 'u'}, {0xFA, 'u'},
        {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFF, 'y'}, {0x101, 'a'}, {0x103, 'a'}, {0x105, 'a'}, {0x107, 'c'},
        {0x10F, 'd'}, {0x111, 'd'}, {0x113, 'e'}, {0x117, 'e'}, {0x119, 'e'}, {0x11B, 'e'}, {0x12B, 'i'},
        {0x13A, 'l'}, {0x13E, 'l'}, {0x142, 'l'}, {0x144, 'n'}, {0x148, 'n'}, {0x14D, 'o'}, {0x151, 'o'},
        {0x155, 'r'}, {0x15B, 's'}, {0x15F, 's'}, {0x163, 't'}, {0x165, 't'}, {0x16B, 'u'}, {0x16F, 'u'},
        {0x171, 'u'}, {0x17A, 'z'}, {0x17C, 'z'}};
    for (auto& a : accented)
        if (a.from == c) return {LetterWeight(char32_t(a.base)), uint32_t(c)};
    return {0x20000 + uint32_t(c), 0};
}

// The collation elements of a text without its trailing blanks; "ch" is one letter after h.
void ElementsOf(std::string_view s, std::vector<Element>& out) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        char32_t c = FoldChar(NextCodePoint(s, i));
        if (c == 'c' && i < s.size() && (s[i] == 'h' || s[i] == 'H')) {
            ++i;
            out.push_back({LetterWeight('h') + 8, 0});
            continue;
        }
        out.push_back(ElementOf(c));
    }
}

// Whether a text can take the quick ASCII comparison (no "ch" digraph).
bool PlainAscii(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c >= 0x80) return false;
        if ((c == 'c' || c == 'C') && i + 1 < s.size() && (s[i + 1] == 'h' || s[i + 1] == 'H')) return false;
    }
    return true;
}

}  // namespace

// Compares two texts as the Czech case-insensitive, accent-sensitive collation does: first by
// letters (č after c, ch after h), then by accents; letter case and trailing blanks do not count.
int CompareText(std::string_view a, std::string_view b) {
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    if (PlainAscii(a) && PlainAscii(b)) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            uint32_t x = ElementOf(FoldChar((unsigned char)a[i])).primary;
            uint32_t y = ElementOf(FoldChar((unsigned char)b[i])).primary;
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }
    thread_local std::vector<Element> x, y;
    ElementsOf(a, x);
    ElementsOf(b, y);
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (x[i].primary != y[i].primary) return x[i].primary < y[i].primary ? -1 : 1;
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i)
        if (x[i].secondary != y[i].secondary) return x[i].secondary < y[i].secondary ? -1 : 1;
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

// Narrow, without a copy when the text is plain ASCII.
void CodePage::NarrowInPlace(std::string& s) const {
    for (unsigned char c : s)
        if (c >= 0x80) {
            s = Narrow(s);
            return;
        }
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
