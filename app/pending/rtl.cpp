// Stand-in for the run-time library while the real one is not in the tree: just what
// the window needs (regional settings, cp1250 <-> UTF-8/UTF-16, a few text helpers).
#include "platform/rtl/SysUtils.h"

#include <iconv.h>
#include <sys/stat.h>

TFormatSettings FormatSettings;

/* Czech settings: what the real layer gives for an unknown locale. */
TFormatSettings CzechFormatSettings() { return TFormatSettings{}; }
void LoadRegionalSettings() { FormatSettings = CzechFormatSettings(); }

/* Converts bytes between two iconv encodings; unconvertible characters become '?'. */
static std::string Convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return in;
    std::string out;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        if (iconv(cd, &src, &left, &dst, &room) == (size_t)-1 && errno == EILSEQ) {
            out.append(buf, dst - buf);
            out += '?';
            ++src;
            --left;
            continue;
        }
        out.append(buf, dst - buf);
    }
    iconv_close(cd);
    return out;
}

std::string AnsiToUtf8(const AnsiString& text) { return Convert(text, "UTF-8", "CP1250"); }
AnsiString Utf8ToAnsi(const std::string& text) { return Convert(text, "CP1250//TRANSLIT", "UTF-8"); }
std::u16string AnsiToUtf16(const AnsiString& text) {
    std::string bytes = Convert(text, "UTF-16LE", "CP1250");
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}
AnsiString Utf16ToAnsi(const std::u16string& text) {
    return Convert(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2), "CP1250//TRANSLIT", "UTF-16LE");
}

AnsiString IntToStr(int64_t value) { return std::to_string(value); }
AnsiString Trim(const AnsiString& text) {
    size_t b = 0, e = text.size();
    while (b < e && (unsigned char)text[b] <= ' ') ++b;
    while (e > b && (unsigned char)text[e - 1] <= ' ') --e;
    return text.substr(b, e - b);
}
AnsiString ExtractFileName(const AnsiString& path) {
    size_t slash = path.find_last_of("/\\:");
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}
bool FileExists(const AnsiString& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
AnsiString StringReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to) {
    if (from.empty()) return text;
    AnsiString out;
    size_t start = 0, hit;
    while ((hit = text.find(from, start)) != AnsiString::npos) { out += text.substr(start, hit - start) + to; start = hit + from.size(); }
    return out + text.substr(start);
}
