// Init strings: splitting one into its items, building one from a TDataLink, and the
// copy without the password that a connection reports.
#include "DataLink.h"
#include "InitStringItems.h"

#include <cctype>

// True for the blanks that OLE DB ignores around keys, values and separators.
static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameKey(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsPasswordKey(const AnsiString& key) { return SameKey(key, "Password") || SameKey(key, "PWD"); }

// The message for a malformed item: its position only, never its text (it may be a password).
static EDatabaseError Malformed(int itemNumber, const char* what) {
    return EDatabaseError("The connection settings are malformed: item " + std::to_string(itemNumber) + " " + what);
}

std::vector<InitItem> SplitInitString(const AnsiString& text) {
    std::vector<InitItem> items;
    size_t i = 0, n = text.size();
    int number = 0;
    while (i < n) {
        while (i < n && (IsBlank(text[i]) || text[i] == ';')) ++i;
        if (i >= n) break;
        ++number;
        InitItem item;
        item.Begin = i;
        // The key runs to the first "=" that is not doubled.
        AnsiString key;
        bool haveEquals = false;
        while (i < n) {
            if (text[i] == '=') {
                if (i + 1 < n && text[i + 1] == '=') { key += '='; i += 2; continue; }
                haveEquals = true;
                ++i;
                break;
            }
            if (text[i] == ';') break;
            key += text[i++];
        }
        item.Key = Trim(key);
        if (!haveEquals) throw Malformed(number, "has no \"=\"");
        if (item.Key.empty()) throw Malformed(number, "has no name");
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            // A quoted value: a doubled quote stands for one; blanks may follow the closing one.
            char quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) { item.Value += quote; i += 2; continue; }
                    closed = true;
                    ++i;
                    break;
                }
                item.Value += text[i++];
            }
            if (!closed) throw Malformed(number, "has a quote that is not closed");
            item.End = i;
            while (i < n && IsBlank(text[i])) ++i;
            if (i < n && text[i] != ';') throw Malformed(number, "has text after its closing quote");
        } else {
            size_t start = i;
            while (i < n && text[i] != ';') ++i;
            size_t end = i;
            while (end > start && IsBlank(text[end - 1])) --end;
            item.Value = text.substr(start, end - start);
            item.End = end;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<InitItem> SplitOdbcString(const AnsiString& text) {
    std::vector<InitItem> items;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && (IsBlank(text[i]) || text[i] == ';')) ++i;
        if (i >= n) break;
        InitItem item;
        item.Begin = i;
        size_t eq = i;
        while (eq < n && text[eq] != '=' && text[eq] != ';') ++eq;
        item.Key = Trim(text.substr(i, eq - i));
        i = eq;
        if (i < n && text[i] == '=') {
            ++i;
            while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (i < n && text[i] == '{') {
                ++i;
                while (i < n) {
                    if (text[i] == '}') {
                        if (i + 1 < n && text[i + 1] == '}') { item.Value += '}'; i += 2; continue; }
                        ++i;
                        break;
                    }
                    item.Value += text[i++];
                }
                while (i < n && text[i] != ';') ++i;   // ODBC ignores what follows the brace
            } else {
                size_t start = i;
                while (i < n && text[i] != ';') ++i;
                item.Value = Trim(text.substr(start, i - start));
            }
        }
        item.End = i;
        if (!item.Key.empty()) items.push_back(std::move(item));
    }
    return items;
}

AnsiString TDataLink::Get(const AnsiString& key) const {
    for (const auto& [k, v] : Properties)
        if (SameKey(k, key)) return v;
    return "";
}

// Replaces the value in place, keeping the item's position; a new key goes to the end.
void TDataLink::Set(const AnsiString& key, const AnsiString& value) {
    for (auto& [k, v] : Properties)
        if (SameKey(k, key)) { v = value; return; }
    Properties.emplace_back(key, value);
}

void TDataLink::Remove(const AnsiString& key) {
    std::erase_if(Properties, [&](const auto& p) { return SameKey(p.first, key); });
}

// A value as an init string writes it: quoted when it holds ";", a quote at its start,
// or blanks at either end (which the reader would otherwise drop).
static AnsiString QuoteInitValue(const AnsiString& value) {
    bool needs = value.find(';') != AnsiString::npos ||
                 (!value.empty() && (value.front() == '"' || value.front() == '\'' ||
                                     IsBlank(value.front()) || IsBlank(value.back())));
    if (!needs) return value;
    char quote = (value.find('"') != AnsiString::npos && value.find('\'') == AnsiString::npos) ? '\'' : '"';
    AnsiString out(1, quote);
    for (char c : value) {
        out += c;
        if (c == quote) out += c;
    }
    out += quote;
    return out;
}

// A key as an init string writes it: every "=" doubled.
static AnsiString QuoteInitKey(const AnsiString& key) { return StringReplaceAll(key, "=", "=="); }

AnsiString TDataLink::InitString(bool withPassword) const {
    AnsiString out;
    for (const auto& [k, v] : Properties) {
        if (!withPassword && IsPasswordKey(k)) continue;
        if (!out.empty()) out += ';';
        out += QuoteInitKey(k) + "=" + QuoteInitValue(v);
    }
    return out;
}

TDataLink TDataLink::ParseInitString(const AnsiString& initString) {
    TDataLink link;
    for (auto& item : SplitInitString(initString)) link.Set(item.Key, item.Value);
    return link;
}

// Drops password items from an ODBC string held in "Extended Properties".
static AnsiString OdbcStringWithoutPassword(const AnsiString& text) {
    AnsiString out;
    size_t from = 0;
    for (const auto& item : SplitOdbcString(text)) {
        if (!IsPasswordKey(item.Key)) continue;
        out += text.substr(from, item.Begin - from);
        from = item.End;
        if (from < text.size() && text[from] == ';') ++from;
    }
    return out + text.substr(from);
}

// Cuts each password item (with the ";" that ends it) out of the text and keeps every
// other byte, so that a test on the text (such as one for a LocalDB data source written
// in a particular way) answers as it would on the file's own line.
AnsiString InitStringWithoutPassword(const AnsiString& initString) {
    std::vector<InitItem> items;
    try {
        items = SplitInitString(initString);
    } catch (const EDatabaseError&) {
        return "";   // a malformed string could hide a password anywhere: report nothing
    }
    AnsiString out;
    size_t from = 0;
    for (const auto& item : items) {
        bool password = IsPasswordKey(item.Key);
        bool extended = SameKey(item.Key, "Extended Properties");
        if (!password && !(extended && OdbcStringWithoutPassword(item.Value) != item.Value)) continue;
        out += initString.substr(from, item.Begin - from);
        if (extended) out += item.Key + "=" + QuoteInitValue(OdbcStringWithoutPassword(item.Value));
        from = item.End;
        if (password) {
            while (from < initString.size() && IsBlank(initString[from])) ++from;
            if (from < initString.size() && initString[from] == ';') ++from;
        }
    }
    out += initString.substr(from);
    return out;
}
