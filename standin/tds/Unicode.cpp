#include "Unicode.h"

namespace standin::tds {

/* Appends one code point to out as UTF-8. */
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | cp >> 18));
        out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

/* Converts UTF-16LE wire text to UTF-8; ASCII runs take the fast path because
** statement texts are almost all ASCII. */
void Utf16ToUtf8(const uint8_t* data, size_t n, std::string& out) {
    size_t units = n / 2;
    out.reserve(out.size() + units);
    for (size_t i = 0; i < units; ++i) {
        char32_t u = char32_t(data[2 * i] | data[2 * i + 1] << 8);
        if (u < 0x80) { out.push_back(char(u)); continue; }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char32_t lo = char32_t(data[2 * i + 2] | data[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), out);
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(u, out);
    }
}

/* Convenience form that answers a new string. */
std::string Utf16ToUtf8(const uint8_t* data, size_t n) {
    std::string out;
    Utf16ToUtf8(data, n, out);
    return out;
}

/* Reads one code point of UTF-8; a malformed or overlong sequence gives U+FFFD and
** consumes one byte, so decoding always advances. */
char32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; return c; }
    int len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? (c < 0xF0 ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    if (len == 0 || i + len > s.size()) { ++i; return 0xFFFD; }
    char32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = cp << 6 | (cc & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

/* Converts UTF-8 to UTF-16LE bytes appended to out. */
void Utf8ToUtf16(const std::string& s, std::string& out) {
    out.reserve(out.size() + 2 * s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { out.push_back(char(c)); out.push_back(0); ++i; continue; }
        char32_t cp = NextCodePoint(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            char16_t hi = char16_t(0xD800 + (cp >> 10)), lo = char16_t(0xDC00 + (cp & 0x3FF));
            out.push_back(char(hi)); out.push_back(char(hi >> 8));
            out.push_back(char(lo)); out.push_back(char(lo >> 8));
        } else {
            out.push_back(char(cp)); out.push_back(char(cp >> 8));
        }
    }
}

/* Convenience form that answers a new string. */
std::string Utf8ToUtf16(const std::string& s) {
    std::string out;
    Utf8ToUtf16(s, out);
    return out;
}

/* Counts the UTF-16 code units of UTF-8 text (lengths on the wire are in these units). */
size_t Utf16Units(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) n += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

}  // namespace standin::tds
