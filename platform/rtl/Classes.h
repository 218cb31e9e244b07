// TStringList: the statement lines of the queries, and the error log's lines.
#pragma once
#include <functional>
#include <vector>
#include "SysUtils.h"

class TStringList {
public:
    void Clear() { FLines.clear(); Changed(); }
    void Add(const AnsiString& line) { FLines.push_back(line); Changed(); }
    int Count() const { return static_cast<int>(FLines.size()); }
    const AnsiString& operator[](int index) const { return FLines.at(index); }
    // Every line followed by CR LF.
    AnsiString Text() const {
        AnsiString text;
        for (const auto& line : FLines) { text += line; text += "\r\n"; }
        return text;
    }
    // Splits at CR LF, LF or CR; the text replaces all lines.
    void SetText(const AnsiString& text) {
        FLines.clear();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == AnsiString::npos) { FLines.push_back(text.substr(start)); break; }
            FLines.push_back(text.substr(start, end - start));
            start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        }
        Changed();
    }
    const std::vector<AnsiString>& Lines() const { return FLines; }
    std::function<void()> OnChange;   // the owner's notification that the lines changed

private:
    void Changed() { if (OnChange) OnChange(); }
    std::vector<AnsiString> FLines;
};
