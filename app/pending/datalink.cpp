// Stand-in for the data-link layer while the real one is not in the tree: the init
// string in memory works, the file itself cannot be read or written yet.
#include "platform/datalink/DataLink.h"

#include <strings.h>

AnsiString TDataLink::Get(const AnsiString& key) const {
    for (const auto& [k, v] : Properties)
        if (strcasecmp(k.c_str(), key.c_str()) == 0) return v;
    return "";
}
void TDataLink::Set(const AnsiString& key, const AnsiString& value) {
    for (auto& [k, v] : Properties)
        if (strcasecmp(k.c_str(), key.c_str()) == 0) { v = value; return; }
    Properties.emplace_back(key, value);
}
void TDataLink::Remove(const AnsiString& key) {
    std::erase_if(Properties, [&](const auto& p) { return strcasecmp(p.first.c_str(), key.c_str()) == 0; });
}
AnsiString TDataLink::InitString(bool withPassword) const {
    AnsiString s;
    for (const auto& [k, v] : Properties) {
        if (!withPassword && strcasecmp(k.c_str(), "Password") == 0) continue;
        if (!s.empty()) s += ";";
        s += k + "=" + v;
    }
    return s;
}
TDataLink TDataLink::ParseInitString(const AnsiString& initString) {
    TDataLink link;
    size_t start = 0;
    while (start <= initString.size()) {
        size_t end = initString.find(';', start);
        if (end == AnsiString::npos) end = initString.size();
        AnsiString pair = initString.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != AnsiString::npos) link.Properties.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    return link;
}
TDataLink ReadDataLinkFile(const AnsiString&) { throw EDatabaseError("data-link files cannot be read yet"); }
void WriteDataLinkFile(const AnsiString&, const TDataLink&) { throw EDatabaseError("data-link files cannot be written yet"); }
AnsiString OdbcConnectionString(const TDataLink&) { throw EDatabaseError("data-link files cannot be mapped yet"); }
