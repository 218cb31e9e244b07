// The literal renderings and `uv` (see renderings.h).
#include "renderings.h"

// Answers whether a byte counts as blank for trimming: every code up to 32 does.
static inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Appends the trimmed text with its quote characters left out.  Trimming happens first,
// so quotes that stood inside the outer blanks leave their inner blanks in place.
static void AppendUv(AnsiString& out, const AnsiString& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin])) ++begin;
    while (end > begin && IsTrimmed(text[end - 1])) --end;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c != '"' && c != '\'') out += c;
    }
}

AnsiString uv(const AnsiString& text) {
    AnsiString out;
    out.reserve(text.size());
    AppendUv(out, text);
    return out;
}

void AppendPlainNumber(AnsiString& line, const AnsiString& numberText) {
    line += numberText;
    line += ',';
}

void AppendDecimalNumber(AnsiString& line, const AnsiString& numberText) {
    for (char c : numberText) line += (c == ',') ? '.' : c;
    line += ',';
}

void AppendQuotedText(AnsiString& line, const AnsiString& textForm) {
    line += '\'';
    AppendUv(line, textForm);
    line += "',";
}

void AppendClosingQuotedText(AnsiString& line, const AnsiString& textForm) {
    line += '\'';
    AppendUv(line, textForm);
    line += "');";
}

void AppendFlagDigit(AnsiString& line, int flag) {
    line += flag ? "1," : "0,";
}

int PicoFlag(const AnsiString& textForm) {
    size_t begin = 0, end = textForm.size();
    while (begin < end && IsTrimmed(textForm[begin])) ++begin;
    while (end > begin && IsTrimmed(textForm[end - 1])) --end;
    if (begin == end) return 0;
    if (end - begin == 1 && textForm[begin] == '0') return 0;
    return 1;
}

void AppendQuotedCopy(AnsiString& line, const AnsiString& text, bool closing) {
    line += '\'';
    for (char c : text) {
        line += c;
        if (c == '\'') line += '\'';
    }
    line += closing ? "');" : "',";
}

void MaskTruncatedValue(AnsiString& message, const AnsiString& column) {
    const AnsiString marker = "column '" + column + "'. Truncated value: '";
    const size_t at = message.find(marker);
    if (at == AnsiString::npos) return;
    const size_t begin = at + marker.size();
    const size_t end = message.rfind('\'');
    if (end == AnsiString::npos || end < begin) return;
    message.replace(begin, end - begin, "***");
}
