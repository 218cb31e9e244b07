// The ANSI code page and Unicode: the stored bytes of the old files are cp1250 text and
// must reach the server as the same letters.
#include <gtest/gtest.h>
#include "rtl/SysUtils.h"

namespace {

class CodePage : public ::testing::Test {
protected:
    void SetUp() override { saved = FormatSettings; FormatSettings = CzechFormatSettings(); }
    void TearDown() override { FormatSettings = saved; }
    TFormatSettings saved;
};

const std::string kCzechAnsi =
    "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy \x80";
const std::string kCzechUtf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy €";
const std::u16string kCzechUtf16 = u"Příliš žluťoučký kůň úpěl ďábelské ódy €";

TEST_F(CodePage, LettersOfEachCodePage) {
    const struct { int codePage; std::string ansi; std::string utf8; std::u16string utf16; } cases[] = {
        {1250, kCzechAnsi, kCzechUtf8, kCzechUtf16},
        {1252, "caf\xE9 \x80 \x9C", "café € œ", u"café € œ"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет", u"Привет"},
        {1250, "plain ASCII 123", "plain ASCII 123", u"plain ASCII 123"},
        {1250, "", "", u""},
        {1250, std::string("a\0b", 3), std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        FormatSettings.AnsiCodePage = c.codePage;
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.codePage;
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.codePage;
        EXPECT_TRUE(AnsiToUtf16(c.ansi) == c.utf16) << c.codePage;
        EXPECT_EQ(Utf16ToAnsi(c.utf16), c.ansi) << c.codePage;
    }
}

TEST_F(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf16ToAnsi(u"a日本b"), "a??b");
    EXPECT_EQ(Utf16ToAnsi(u"x😀y"), "x?y");                           // a surrogate pair is one character
    EXPECT_EQ(Utf16ToAnsi(std::u16string(u"x\xD800y")), "x?y");       // a broken surrogate
    EXPECT_EQ(Utf8ToAnsi("a日本b"), "a??b");
    EXPECT_EQ(Utf8ToAnsi("x😀y"), "x?y");
    EXPECT_EQ(Utf8ToAnsi("bad \xC3 end"), "bad ? end");               // malformed UTF-8
    EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");                          // overlong form
    FormatSettings.AnsiCodePage = 1252;
    EXPECT_EQ(Utf16ToAnsi(u"řez"), "?ez");                            // ř is not in cp1252
}

TEST_F(CodePage, EveryByteSurvivesARoundTrip) {
    // Bytes the code page leaves undefined too: they must not be lost on the way back.
    for (int codePage : {1250, 1251, 1252}) {
        FormatSettings.AnsiCodePage = codePage;
        std::string all;
        for (int b = 0; b < 256; ++b) all += char(b);
        EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all) << codePage;
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all) << codePage;
    }
}

TEST_F(CodePage, DoubleByteCodePagesGoThroughIconv) {
    FormatSettings.AnsiCodePage = 932;
    const std::string shiftJis = "\x93\xFA\x96\x7B";   // 日本
    EXPECT_EQ(AnsiToUtf8(shiftJis), "日本");
    EXPECT_TRUE(AnsiToUtf16(shiftJis) == u"日本");
    EXPECT_EQ(Utf16ToAnsi(u"日本x"), shiftJis + "x");
    EXPECT_EQ(Utf8ToAnsi("日本"), shiftJis);
    EXPECT_EQ(Utf16ToAnsi(u"ř"), "?");
}

}  // namespace
