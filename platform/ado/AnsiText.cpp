// Code-page conversion on the statement path.  Every row of a table copy converts its
// statement and text values to UTF-16; for the single-byte Windows code pages a table of
// the 128 upper characters, built once from the run-time library's own conversion,
// does this without a call into iconv or a new string per value.
#include "OdbcLink.h"

namespace {
struct UpperHalf {
    int CodePage = -1;
    bool Usable = false;
    char16_t Map[128] = {};
    bool Defined[128] = {};
};
}

// True for the code pages where one byte is always one character.
static bool SingleByte(int cp) { return cp == 874 || (cp >= 1250 && cp <= 1258); }

static const UpperHalf& TableFor(int cp) {
    static UpperHalf table;
    if (table.CodePage == cp) return table;
    table = UpperHalf{};
    table.CodePage = cp;
    table.Usable = SingleByte(cp);
    if (table.Usable) {
        for (int b = 0x80; b < 0x100; ++b) {
            std::u16string one = AnsiToUtf16(AnsiString(1, static_cast<char>(b)));
            table.Defined[b - 0x80] = one.size() == 1;
            table.Map[b - 0x80] = one.size() == 1 ? one[0] : u'?';
        }
    }
    return table;
}

void AnsiToUtf16Into(const AnsiString& in, std::u16string& out) {
    const UpperHalf& t = TableFor(FormatSettings.AnsiCodePage);
    out.clear();
    if (t.Usable) {
        out.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(in[i]);
            if (c < 0x80) {
                out[i] = c;
            } else if (t.Defined[c - 0x80]) {
                out[i] = t.Map[c - 0x80];
            } else {
                out = AnsiToUtf16(in);   // a byte the table does not know: the library decides
                return;
            }
        }
        return;
    }
    out = AnsiToUtf16(in);
}
