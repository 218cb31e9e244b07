// Collation names to the five bytes announced at login and the code page varchar uses.
#include "standin/tds/Collation.h"

#include <gtest/gtest.h>

namespace {

TEST(Collation, NamesGiveSqlServersBytesAndCodePages) {
    struct Case { const char* name; std::array<uint8_t, 5> bytes; int codePage; };
    const Case cases[] = {
        {"Czech_CI_AS", {0x05, 0x04, 0xD0, 0x00, 0x00}, 1250},
        {"czech_ci_as", {0x05, 0x04, 0xD0, 0x00, 0x00}, 1250},
        {"Czech_CS_AS", {0x05, 0x04, 0xC0, 0x00, 0x00}, 1250},
        {"Czech_CI_AI", {0x05, 0x04, 0xF0, 0x00, 0x00}, 1250},
        {"Czech_CI_AS_KS_WS", {0x05, 0x04, 0x10, 0x00, 0x00}, 1250},
        {"Czech_BIN2", {0x05, 0x04, 0x00, 0x02, 0x00}, 1250},
        {"Latin1_General_CI_AS", {0x09, 0x04, 0xD0, 0x00, 0x00}, 1252},
        {"SQL_Latin1_General_CP1_CI_AS", {0x09, 0x04, 0xD0, 0x00, 0x34}, 1252},
    };
    for (const Case& c : cases) {
        auto collation = standin::tds::FindCollation(c.name);
        ASSERT_TRUE(collation.has_value()) << c.name;
        EXPECT_EQ(collation->Bytes(), c.bytes) << c.name;
        EXPECT_EQ(collation->codePage, c.codePage) << c.name;
        EXPECT_EQ(standin::tds::CodePageOfCollation(c.bytes.data()), c.codePage) << c.name;
    }
    for (const char* unknown : {"", "Czech", "Czech_XX_AS", "Czech_CI_AS_XY", "Klingon_CI_AS"})
        EXPECT_FALSE(standin::tds::FindCollation(unknown).has_value()) << unknown;
}

// Every byte of the code page decodes, and what it decodes to encodes back to the byte;
// characters the code page lacks become '?'.
TEST(Collation, CodePagesRoundTrip) {
    for (int number : {1250, 1252}) {
        auto page = standin::tds::CodePage::Get(number);
        ASSERT_TRUE(page) << number;
        for (int b = 0x20; b < 256; ++b) {
            uint8_t byte = uint8_t(b);
            std::string utf8, back;
            page->Decode(&byte, 1, utf8);
            if (utf8 == "?") continue;   // undefined in this code page
            page->Encode(utf8, back);
            EXPECT_EQ(back, std::string(1, char(byte))) << number << " byte " << b;
        }
    }
    std::string out;
    standin::tds::CodePage::Get(1250)->Encode("Příliš ÿ 中", out);
    EXPECT_EQ(out, "P\xF8\xED\x6Ci\x9A ? ?");
}

}  // namespace
