// The ANSI code page and Unicode.  Every value of every migrated row passes through
// here, so the single-byte code pages (the Windows 125x family and 874) are turned into
// two lookup tables once, built with iconv, and converted without iconv afterwards;
// other code pages (the Asian double-byte ones) go through cached iconv handles.
#include "SysUtils.h"
#include <iconv.h>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A single-byte code page: each byte's UTF-16 unit, and each UTF-16 unit's byte
// (-1 where the code page has none).  A byte the code page leaves undefined maps to the
// unit of the same number (0x81 to U+0081), as Windows maps it, so it survives a round
// trip.
struct SingleByteTable {
    char16_t toUnicode[256];
    int16_t fromUnicode[65536];
};

bool IsSingleByte(int codePage) {
    return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

std::string IconvName(int codePage) {
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

// Builds the tables of a single-byte code page with one iconv pass per byte.
std::unique_ptr<SingleByteTable> BuildTable(int codePage) {
    auto table = std::make_unique<SingleByteTable>();
    for (auto& entry : table->fromUnicode) entry = -1;
    iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-16LE", "CP1252");
    for (int byte = 0; byte < 256; ++byte) {
        char in = char(byte), out[8];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char16_t unit = char16_t(byte);
        if (cd != iconv_t(-1) && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
            outPtr - out == 2)
            unit = char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        table->toUnicode[byte] = unit;
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    // Where two bytes give one character, the lower byte is the one written back.
    for (int byte = 255; byte >= 0; --byte) table->fromUnicode[table->toUnicode[byte]] = int16_t(byte);
    return table;
}

// The tables of a single-byte code page, built on first use and kept for the process.
const SingleByteTable& TableFor(int codePage) {
    thread_local int cachedPage = -1;
    thread_local const SingleByteTable* cached = nullptr;
    if (codePage == cachedPage) return *cached;
    static std::mutex lock;
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard guard(lock);
    auto& slot = tables[codePage];
    if (!slot) slot = BuildTable(codePage);
    cachedPage = codePage;
    cached = slot.get();
    return *cached;
}

// The iconv handles a thread has opened, closed when the thread ends.
struct HandleCache {
    std::map<std::pair<std::string, std::string>, iconv_t> handles;
    ~HandleCache() {
        for (auto& [names, cd] : handles)
            if (cd != iconv_t(-1)) iconv_close(cd);
    }
};

// A cached iconv handle for one direction of one code page, per thread, reset to its
// initial state.
iconv_t HandleFor(const std::string& to, const std::string& from) {
    thread_local HandleCache cache;
    auto [entry, added] = cache.handles.try_emplace({to, from}, iconv_t(-1));
    if (added) {
        entry->second = iconv_open(to.c_str(), from.c_str());
        if (entry->second == iconv_t(-1)) entry->second = iconv_open(to.c_str(), "CP1252");
    }
    iconv(entry->second, nullptr, nullptr, nullptr, nullptr);
    return entry->second;
}

// Converts bytes with iconv; a sequence it can't convert is skipped one input unit
// (a byte, or a UTF-16 unit) at a time, each becoming `replacement` in the output.
std::string IconvConvert(iconv_t cd, std::string_view input, std::string_view replacement,
                         size_t inputUnit) {
    std::string output;
    output.resize(input.size() * 4 + 16);
    char* inPtr = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = output.data();
    size_t outLeft = output.size();
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            const size_t used = outPtr - output.data();
            output.resize(output.size() * 2);
            outPtr = output.data() + used;
            outLeft = output.size() - used;
            continue;
        }
        // EILSEQ or EINVAL (cut short): one unit becomes the replacement.
        const size_t skip = std::min(inLeft, inputUnit);
        inPtr += skip;
        inLeft -= skip;
        const size_t used = outPtr - output.data();
        output.resize(used);
        output += replacement;
        output.resize(output.size() + inLeft * 4 + 16);
        outPtr = output.data() + used + replacement.size();
        outLeft = output.size() - used - replacement.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(outPtr - output.data());
    return output;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | cp >> 6); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12); out += char(0x80 | (cp >> 6 & 0x3F)); out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18); out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F)); out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos; a malformed one yields 0xFFFFFFFF and moves one byte.
uint32_t NextUtf8(std::string_view text, size_t& pos) {
    const unsigned char lead = text[pos];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || pos + length > text.size()) { ++pos; return 0xFFFFFFFF; }
    uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = text[pos + i];
        if ((next & 0xC0) != 0x80) { ++pos; return 0xFFFFFFFF; }
        cp = cp << 6 | (next & 0x3F);
    }
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return 0xFFFFFFFF; }
    pos += length;
    return cp;
}

}  // namespace

// ANSI bytes as UTF-16.
std::u16string AnsiToUtf16(const AnsiString& text) {
    const int codePage = FormatSettings.AnsiCodePage;
    std::u16string result(text.size(), u'\0');
    if (IsSingleByte(codePage) || IsAscii(text)) {
        const SingleByteTable* table = IsSingleByte(codePage) ? &TableFor(codePage) : nullptr;
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char byte = text[i];
            result[i] = table ? table->toUnicode[byte] : char16_t(byte);
        }
        return result;
    }
    const std::string bytes = IconvConvert(HandleFor("UTF-16LE", IconvName(codePage)), text,
                                           std::string_view("\xFD\xFF", 2), 1);
    result.resize(bytes.size() / 2);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = char16_t(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return result;
}

// UTF-16 as ANSI bytes; a character that the code page lacks becomes '?', and so does
// a broken surrogate.
AnsiString Utf16ToAnsi(const std::u16string& text) {
    const int codePage = FormatSettings.AnsiCodePage;
    if (IsSingleByte(codePage)) {
        const SingleByteTable& table = TableFor(codePage);
        AnsiString result;
        result.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                ++i;   // a pair outside the basic plane: one character, no byte for it
            const int16_t byte = (unit >= 0xD800 && unit <= 0xDFFF) ? -1 : table.fromUnicode[unit];
            result += byte < 0 ? '?' : char(byte);
        }
        return result;
    }
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) { bytes[2 * i] = char(text[i] & 0xFF); bytes[2 * i + 1] = char(text[i] >> 8); }
    return IconvConvert(HandleFor(IconvName(codePage), "UTF-16LE"), bytes, "?", 2);
}

// ANSI bytes as UTF-8.
std::string AnsiToUtf8(const AnsiString& text) {
    if (IsAscii(text)) return text;
    const int codePage = FormatSettings.AnsiCodePage;
    if (IsSingleByte(codePage)) {
        const SingleByteTable& table = TableFor(codePage);
        std::string result;
        result.reserve(text.size() * 2);
        for (char c : text) AppendUtf8(result, table.toUnicode[static_cast<unsigned char>(c)]);
        return result;
    }
    if (codePage == 65001) return text;
    return IconvConvert(HandleFor("UTF-8", IconvName(codePage)), text, "\xEF\xBF\xBD", 1);
}

// UTF-8 as ANSI bytes; a character that the code page lacks, or a malformed sequence,
// becomes '?'.
AnsiString Utf8ToAnsi(const std::string& text) {
    if (IsAscii(text)) return text;
    const int codePage = FormatSettings.AnsiCodePage;
    if (IsSingleByte(codePage)) {
        const SingleByteTable& table = TableFor(codePage);
        AnsiString result;
        result.reserve(text.size());
        for (size_t pos = 0; pos < text.size();) {
            const uint32_t cp = NextUtf8(text, pos);
            const int16_t byte = cp < 0x10000 && !(cp >= 0xD800 && cp <= 0xDFFF) ? table.fromUnicode[cp] : -1;
            result += byte < 0 ? '?' : char(byte);
        }
        return result;
    }
    if (codePage == 65001) return text;
    return IconvConvert(HandleFor(IconvName(codePage), "UTF-8"), text, "?", 1);
}
