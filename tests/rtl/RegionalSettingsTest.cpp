// Regional settings from the locale's region.
#include <gtest/gtest.h>
#include <cstdlib>
#include "rtl/SysUtils.h"

namespace {

// Sets the three locale variables for one case and puts them back afterwards.
class LocaleVariables {
public:
    LocaleVariables() {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            saved[i] = value ? value : "";
            had[i] = value != nullptr;
        }
    }
    ~LocaleVariables() {
        for (int i = 0; i < 3; ++i) had[i] ? setenv(kNames[i], saved[i].c_str(), 1) : unsetenv(kNames[i]);
    }
    void Set(const char* all, const char* time, const char* lang) {
        const char* values[] = {all, time, lang};
        for (int i = 0; i < 3; ++i) values[i] ? setenv(kNames[i], values[i], 1) : unsetenv(kNames[i]);
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_TIME", "LANG"};
    std::string saved[3];
    bool had[3];
};

TEST(RegionalSettings, RegionPicksWindowsDefaults) {
    const TFormatSettings saved = FormatSettings;
    LocaleVariables variables;
    const struct {
        const char *all, *time, *lang;
        const char* shortDate;
        const char* longTime;
        char decimal, dateSep;
        int codePage;
    } cases[] = {
        {"cs_CZ.UTF-8", nullptr, nullptr, "d.M.yyyy", "H:mm:ss", ',', '.', 1250},
        {nullptr, nullptr, "de_DE.UTF-8", "dd.MM.yyyy", "HH:mm:ss", ',', '.', 1252},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "M/d/yyyy", "h:mm:ss tt", '.', '/', 1252},   // LC_TIME before LANG
        {"en_GB", "de_DE", nullptr, "dd/MM/yyyy", "HH:mm:ss", '.', '/', 1252},                // LC_ALL before all
        {nullptr, nullptr, "pl_PL.ISO-8859-2", "dd.MM.yyyy", "HH:mm:ss", ',', '.', 1250},
        {nullptr, nullptr, "sk_SK@euro", "d.M.yyyy", "H:mm:ss", ',', '.', 1250},
        {nullptr, nullptr, "ru_RU.UTF-8", "dd.MM.yyyy", "H:mm:ss", ',', '.', 1251},
        {nullptr, nullptr, "de_CH.UTF-8", "dd.MM.yyyy", "HH:mm:ss", ',', '.', 1252},           // language only
        {"C", nullptr, "en_US.UTF-8", "d.M.yyyy", "H:mm:ss", ',', '.', 1250},                  // C is Czech
        {"POSIX", nullptr, nullptr, "d.M.yyyy", "H:mm:ss", ',', '.', 1250},
        {nullptr, nullptr, "xx_YY.UTF-8", "d.M.yyyy", "H:mm:ss", ',', '.', 1250},
        {nullptr, nullptr, nullptr, "d.M.yyyy", "H:mm:ss", ',', '.', 1250},
    };
    for (const auto& c : cases) {
        variables.Set(c.all, c.time, c.lang);
        FormatSettings.ShortDateFormat = "garbage";
        LoadRegionalSettings();
        const std::string label = std::string(c.all ? c.all : "-") + "/" + (c.time ? c.time : "-") + "/" + (c.lang ? c.lang : "-");
        EXPECT_EQ(FormatSettings.ShortDateFormat, c.shortDate) << label;
        EXPECT_EQ(FormatSettings.LongTimeFormat, c.longTime) << label;
        EXPECT_EQ(FormatSettings.DecimalSeparator, c.decimal) << label;
        EXPECT_EQ(FormatSettings.DateSeparator, c.dateSep) << label;
        EXPECT_EQ(FormatSettings.TimeSeparator, ':') << label;
        EXPECT_EQ(FormatSettings.AnsiCodePage, c.codePage) << label;
    }
    FormatSettings = saved;
}

}  // namespace
