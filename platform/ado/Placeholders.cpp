// Finding the ":name" placeholders of a statement text and the parameter list built
// from them.
#include "AdoImpl.h"
#include "../datalink/InitStringItems.h"

// Characters of a parameter name: letters, digits, "_" and the letters of the code page.
static bool NameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

void ParsePlaceholders(const AnsiString& text, std::vector<AnsiString>& names, std::vector<int>& positions,
                       AnsiString& odbcText) {
    names.clear();
    positions.clear();
    odbcText.clear();
    odbcText.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '\'' || c == '"' || c == '[') {
            // A string or a delimited name runs to its closing character; a doubled
            // closing character stands for one and does not end it.
            char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < n) {
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            odbcText.append(text, i, j - i);
            i = j;
            continue;
        }
        if ((c == '-' && i + 1 < n && text[i + 1] == '-') || (c == '/' && i + 1 < n && text[i + 1] == '*')) {
            // A comment is no statement text: a time such as "Script Date: 1.2.2024 10:22:33"
            // in a generated script's comment holds no parameters.  Block comments nest.
            size_t j = i + 2;
            if (c == '-') {
                while (j < n && text[j] != '\n' && text[j] != '\r') ++j;
            } else {
                int depth = 1;
                while (j < n && depth > 0) {
                    if (text[j] == '/' && j + 1 < n && text[j + 1] == '*') { ++depth; j += 2; }
                    else if (text[j] == '*' && j + 1 < n && text[j + 1] == '/') { --depth; j += 2; }
                    else ++j;
                }
            }
            odbcText.append(text, i, j - i);
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < n && text[i + 1] == ':') {
            odbcText += "::";
            i += 2;
            continue;
        }
        if (c == ':' && i + 1 < n && NameChar(static_cast<unsigned char>(text[i + 1]))) {
            size_t j = i + 1;
            while (j < n && NameChar(static_cast<unsigned char>(text[j]))) ++j;
            AnsiString name = text.substr(i + 1, j - i - 1);
            int index = -1;
            for (size_t k = 0; k < names.size(); ++k)
                if (SameKey(names[k], name)) { index = static_cast<int>(k); break; }
            if (index < 0) {
                index = static_cast<int>(names.size());
                names.push_back(std::move(name));
            }
            positions.push_back(index);
            odbcText += '?';
            i = j;
            continue;
        }
        odbcText += c;
        ++i;
    }
}

TParameter& TParameters::ParamByName(const AnsiString& name) {
    for (auto& p : FItems)
        if (SameKey(p.Name, name)) return p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

// A new list of untyped parameters without values.  When the names are those of the
// list already held (the same statement assigned again, as a table copy does for every
// row) the parameters are reset in place, keeping their buffers.
void TParameters::Rebuild(const std::vector<AnsiString>& names) {
    bool same = names.size() == FItems.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = FItems[i].Name == names[i];
    if (!same) {
        FItems.clear();
        FItems.reserve(names.size());
        for (const auto& n : names) FItems.push_back(TParameter{n, ftUnknown, Variant{}});
        return;
    }
    for (auto& p : FItems) {
        p.DataType = ftUnknown;
        p.Value.kind = Variant::Null;
        p.Value.i = 0;
        p.Value.d = 0;
        p.Value.s.clear();
    }
}
