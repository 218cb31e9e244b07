// The literal renderings as tables of cases: what one source value becomes as a line of
// a literal-mode row statement.
#include <gtest/gtest.h>
#include "migration/renderings.h"

namespace {

struct TextCase { const char* input; const char* expected; };

TEST(Uv, TrimsThenRemovesEveryQuote) {
    const TextCase cases[] = {
        {"  \"Kabel USB\"", "Kabel USB"},           // the worked example's nazev
        {"x'y", "xy"},
        {"", ""},
        {"   ", ""},
        {"\t\r\n abc \x01", "abc"},                  // every code up to 32 is trimmed
        {"\" x \"", " x "},                          // trimming comes before the quotes go
        {"a\"b'c''d", "abcd"},
        {"'' ", ""},
        {"Malá a VELKÁ", "Malá a VELKÁ"},            // letter case stays
        {"\xC8\x8E\x9A", "\xC8\x8E\x9A"},            // cp1250 letters are never blanks
        {" a  b ", "a  b"},                          // inner blanks stay
    };
    for (const auto& c : cases) EXPECT_EQ(uv(c.input), c.expected) << "input: " << c.input;
}

TEST(Renderings, NumbersAndTexts) {
    struct Case { const char* name; void (*render)(AnsiString&, const AnsiString&); const char* input; const char* line; };
    const Case cases[] = {
        {"plain", AppendPlainNumber, "12", "12,"},
        {"plain keeps a comma", AppendPlainNumber, "12,5", "12,5,"},
        {"plain of NULL", AppendPlainNumber, "", ","},
        {"plain negative", AppendPlainNumber, "-7", "-7,"},
        {"decimal", AppendDecimalNumber, "12,5", "12.5,"},
        {"decimal every comma", AppendDecimalNumber, "1,2,3", "1.2.3,"},
        {"decimal exponent", AppendDecimalNumber, "-1,5E-20", "-1.5E-20,"},
        {"decimal of NULL", AppendDecimalNumber, "", ","},
        {"decimal with a point", AppendDecimalNumber, "0.75", "0.75,"},
        {"quoted", AppendQuotedText, "A-1", "'A-1',"},
        {"quoted trimmed", AppendQuotedText, "  \"Kabel USB\"", "'Kabel USB',"},
        {"quoted empty", AppendQuotedText, "", "'',"},
        {"quoted date text", AppendQuotedText, "2.11.2009 8:15:00", "'2.11.2009 8:15:00',"},
        {"closing", AppendClosingQuotedText, "x'y", "'xy');"},
        {"closing empty", AppendClosingQuotedText, "", "'');"},
    };
    for (const auto& c : cases) {
        AnsiString line;
        c.render(line, c.input);
        EXPECT_EQ(line, c.line) << c.name;
    }
}

TEST(Renderings, AppendToWhatIsThere) {
    // The table copy reuses one buffer; a rendering must append, never replace.
    AnsiString line = "x";
    AppendDecimalNumber(line, "1,5");
    AppendFlagDigit(line, 1);
    EXPECT_EQ(line, "x1.5,1,");
}

TEST(Renderings, FlagDigit) {
    AnsiString zero, one;
    AppendFlagDigit(zero, 0);
    AppendFlagDigit(one, 1);
    EXPECT_EQ(zero, "0,");
    EXPECT_EQ(one, "1,");
}

TEST(PicoFlag, OnlyEmptyOrABareZeroGiveZero) {
    struct Case { const char* text; int flag; };
    const Case cases[] = {
        {"1", 1}, {"0", 0}, {"", 0}, {" 0 ", 0}, {"   ", 0}, {"\t0\r\n", 0},
        {"00", 1}, {"0.0", 1}, {"0,0", 1}, {"-1", 1}, {"2", 1}, {"ano", 1}, {"0 0", 1}, {"O", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(PicoFlag(c.text), c.flag) << "text: [" << c.text << "]";
}

TEST(QuotedCopy, KeepsBlanksAndDoublesSingleQuotes) {
    struct Case { const char* text; bool closing; const char* line; };
    const Case cases[] = {
        {" it's ", false, "' it''s ',"},
        {"''", false, "'''''',"},
        {"", false, "'',"},
        {"a\"b", false, "'a\"b',"},   // double quotes are the load test's own business
        {"konec", true, "'konec');"},
    };
    for (const auto& c : cases) {
        AnsiString line;
        AppendQuotedCopy(line, c.text, c.closing);
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(MaskTruncatedValue, HidesOnlyTheNamedColumnsValue) {
    struct Case { const char* message; const char* masked; };
    const Case cases[] = {
        {"String or binary data would be truncated in table 'k.dbo.users', column 'heslo'. Truncated value: 'Secr'.",
         "String or binary data would be truncated in table 'k.dbo.users', column 'heslo'. Truncated value: '***'."},
        {"String or binary data would be truncated in table 'k.dbo.users', column 'heslo'. Truncated value: 'it's'.",
         "String or binary data would be truncated in table 'k.dbo.users', column 'heslo'. Truncated value: '***'."},
        {"String or binary data would be truncated in table 'k.dbo.users', column 'typ'. Truncated value: 'abc'.",
         "String or binary data would be truncated in table 'k.dbo.users', column 'typ'. Truncated value: 'abc'."},
        {"String or binary data would be truncated.", "String or binary data would be truncated."},
        {"", ""},
    };
    for (const auto& c : cases) {
        AnsiString message = c.message;
        MaskTruncatedValue(message, "heslo");
        EXPECT_EQ(message, c.masked);
    }
}

}  // namespace
