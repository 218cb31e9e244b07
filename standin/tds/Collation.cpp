#include "Collation.h"

#include "Unicode.h"

#include <iconv.h>
#include <map>
#include <mutex>
#include <cstring>
#include <strings.h>
#include <vector>

namespace standin::tds {

namespace {

// The locale part of the Windows collations we know: name prefix, LCID, code page.
struct CollationBase {
    const char* name;
    uint32_t lcid;
    int codePage;
};
const CollationBase kBases[] = {
    {"Czech", 0x0405, 1250},        {"Slovak", 0x041B, 1250},   {"Polish", 0x0415, 1250},
    {"Hungarian", 0x040E, 1250},    {"Croatian", 0x041A, 1250}, {"Slovenian", 0x0424, 1250},
    {"Romanian", 0x0418, 1250},     {"Latin1_General", 0x0409, 1252},
    {"German_PhoneBook", 0x10407, 1252}, {"French", 0x040C, 1252}, {"Modern_Spanish", 0x0C0A, 1252},
    {"Cyrillic_General", 0x0419, 1251}, {"Greek", 0x0408, 1253}, {"Turkish", 0x041F, 1254},
};

}  // namespace

/* The wire form: 20 bits LCID, 8 bits flags (ignore case/accent/width/kana, binary,
** binary2), 4 bits version, then the sort id. */
std::array<uint8_t, 5> Collation::Bytes() const {
    uint32_t info = (lcid & 0xFFFFF) | uint32_t(flags) << 20;
    return {uint8_t(info), uint8_t(info >> 8), uint8_t(info >> 16), uint8_t(info >> 24), sortId};
}

/* Parses a collation name into its locale and its comparison options.  Windows collations
** are <locale>_CI|CS_AI|AS[_KS][_WS] or <locale>_BIN|BIN2; the two SQL collations that
** matter in practice are listed by name. */
std::optional<Collation> FindCollation(const std::string& name) {
    Collation c;
    c.name = name;
    if (strcasecmp(name.c_str(), "SQL_Latin1_General_CP1_CI_AS") == 0) {
        c.lcid = 0x0409; c.flags = 0x0D; c.sortId = 52; c.codePage = 1252;
        return c;
    }
    if (strcasecmp(name.c_str(), "SQL_Latin1_General_CP1_CS_AS") == 0) {
        c.lcid = 0x0409; c.flags = 0x0C; c.sortId = 51; c.codePage = 1252;
        return c;
    }
    for (const CollationBase& base : kBases) {
        size_t len = strlen(base.name);
        if (name.size() <= len + 1 || strncasecmp(name.c_str(), base.name, len) != 0 || name[len] != '_') continue;
        std::string rest = name.substr(len + 1);
        for (char& ch : rest) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        c.lcid = base.lcid;
        c.codePage = base.codePage;
        if (rest == "BIN") { c.flags = 0x10; return c; }
        if (rest == "BIN2") { c.flags = 0x20; return c; }
        // Case and accent are required; kana and width are insensitive unless _KS/_WS say so.
        if (rest.size() < 5 || rest[0] != 'C' || rest[3] != 'A' || rest[2] != '_') return std::nullopt;
        uint8_t flags = 0x04 | 0x08;
        if (rest.compare(0, 2, "CI") == 0) flags |= 0x01; else if (rest.compare(0, 2, "CS") != 0) return std::nullopt;
        if (rest.compare(3, 2, "AI") == 0) flags |= 0x02; else if (rest.compare(3, 2, "AS") != 0) return std::nullopt;
        std::string tail = rest.substr(5);
        if (tail.rfind("_KS", 0) == 0) { flags &= ~0x08; tail = tail.substr(3); }
        if (tail.rfind("_WS", 0) == 0) { flags &= ~0x04; tail = tail.substr(3); }
        if (!tail.empty()) return std::nullopt;
        c.flags = flags;
        return c;
    }
    return std::nullopt;
}

/* Answers the code page of a collation that a client sent with a value: the SQL collations
** by sort id, the Windows ones by LCID. */
int CodePageOfCollation(const uint8_t b[5]) {
    uint8_t sortId = b[4];
    if (sortId != 0) {
        if (sortId >= 30 && sortId <= 61) return 1252;   // SQL_Latin1_General_CP1 and friends
        if (sortId >= 80 && sortId <= 96) return 1250;   // the SQL Central European sort orders
        return 0;
    }
    uint32_t lcid = (b[0] | b[1] << 8 | b[2] << 16) & 0xFFFF;
    for (const CollationBase& base : kBases)
        if ((base.lcid & 0xFFFF) == lcid) return base.codePage;
    return 0;
}

/* Builds (once per process and number) the decoding table with iconv, one byte at a time,
** and the reverse map from it. */
std::shared_ptr<const CodePage> CodePage::Get(int number) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const CodePage>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(number);
    if (found != cache.end()) return found->second;

    std::string iconvName = "CP" + std::to_string(number);
    iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto page = std::make_shared<CodePage>();
    page->number_ = number;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char outBuf[16];
        char* inP = &in;
        size_t inLeft = 1;
        char* outP = outBuf;
        size_t outLeft = sizeof outBuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char32_t cp = 0xFFFF;   // undefined in this code page
        if (iconv(cd, &inP, &inLeft, &outP, &outLeft) != static_cast<size_t>(-1) && outLeft == sizeof outBuf - 4) {
            const uint8_t* u = reinterpret_cast<const uint8_t*>(outBuf);
            cp = char32_t(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
        }
        page->toUnicode_[byte] = cp;
        if (cp != 0xFFFF && !page->fromUnicode_.count(cp)) page->fromUnicode_[cp] = static_cast<uint8_t>(byte);
    }
    iconv_close(cd);
    cache[number] = page;
    return page;
}

/* Decodes code-page bytes to UTF-8 through the table; ASCII stays as it is. */
void CodePage::Decode(const uint8_t* data, size_t n, std::string& out) const {
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        if (data[i] < 0x80) { out.push_back(char(data[i])); continue; }
        char32_t cp = toUnicode_[data[i]];
        if (cp == 0xFFFF) out.push_back('?'); else AppendUtf8(cp, out);
    }
}

/* Encodes UTF-8 into the code page; a character it lacks becomes '?'. */
void CodePage::Encode(const std::string& utf8, std::string& out) const {
    out.reserve(out.size() + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) { out.push_back(char(c)); ++i; continue; }
        char32_t cp = NextCodePoint(utf8, i);
        auto it = fromUnicode_.find(cp);
        out.push_back(it == fromUnicode_.end() ? '?' : char(it->second));
    }
}

}  // namespace standin::tds
