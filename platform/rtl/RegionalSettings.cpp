// Regional settings: the process's date, time and number conventions and its ANSI code
// page.  On Windows they come from the user's region; here the locale's region picks the
// Windows defaults of that region from a small table, so that a Czech shop gets d.M.yyyy
// and cp1250 as it would on its old machine.
#include "SysUtils.h"
#include <cstdlib>
#include <cstring>

// Czech settings until LoadRegionalSettings runs (the struct's defaults are Czech).
TFormatSettings FormatSettings;

namespace {

struct RegionDefaults {
    const char* name;          // language_REGION as in a POSIX locale name
    char decimalSeparator;
    char dateSeparator;
    char timeSeparator;
    const char* shortDateFormat;
    const char* longTimeFormat;
    int ansiCodePage;
};

// Windows defaults of the regions a repair shop of this program is likely to run in.
// The first entry of a language also answers for that language without a region.
const RegionDefaults kRegions[] = {
    {"cs_CZ", ',', '.', ':', "d.M.yyyy", "H:mm:ss", 1250},
    {"sk_SK", ',', '.', ':', "d.M.yyyy", "H:mm:ss", 1250},
    {"pl_PL", ',', '.', ':', "dd.MM.yyyy", "HH:mm:ss", 1250},
    {"de_DE", ',', '.', ':', "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"de_AT", ',', '.', ':', "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"en_US", '.', '/', ':', "M/d/yyyy", "h:mm:ss tt", 1252},
    {"en_GB", '.', '/', ':', "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"fr_FR", ',', '/', ':', "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"ru_RU", ',', '.', ':', "dd.MM.yyyy", "H:mm:ss", 1251},
};

// The locale name that decides the region: LC_ALL, then LC_TIME, then LANG, as the C
// library itself ranks them; empty when none is set.
std::string LocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// Copies a table entry into the settings.
TFormatSettings FromRegion(const RegionDefaults& region) {
    TFormatSettings settings;
    settings.DecimalSeparator = region.decimalSeparator;
    settings.DateSeparator = region.dateSeparator;
    settings.TimeSeparator = region.timeSeparator;
    settings.ShortDateFormat = region.shortDateFormat;
    settings.LongTimeFormat = region.longTimeFormat;
    settings.AnsiCodePage = region.ansiCodePage;
    return settings;
}

}  // namespace

// The Czech settings: d.M.yyyy, H:mm:ss, decimal comma, cp1250.  Tests and unknown
// locales use them.
TFormatSettings CzechFormatSettings() {
    return FromRegion(kRegions[0]);
}

// Fills FormatSettings from the locale's region.  "cs_CZ.UTF-8@euro" is looked up as
// cs_CZ, then as the language cs; C, POSIX and anything unknown get the Czech settings.
void LoadRegionalSettings() {
    std::string name = LocaleName();
    name = name.substr(0, name.find_first_of(".@"));
    std::string language = name.substr(0, name.find('_'));
    const RegionDefaults* match = nullptr;
    for (const auto& region : kRegions)
        if (name == region.name) { match = &region; break; }
    if (!match && !language.empty())
        for (const auto& region : kRegions)
            if (std::strncmp(region.name, language.c_str(), language.size()) == 0 &&
                region.name[language.size()] == '_') { match = &region; break; }
    FormatSettings = match ? FromRegion(*match) : CzechFormatSettings();
}
