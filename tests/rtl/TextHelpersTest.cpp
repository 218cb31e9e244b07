// Small text and file helpers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include "rtl/SysUtils.h"

namespace {

TEST(TextHelpers, TrimDropsControlCharactersButKeepsCodePageLetters) {
    const struct { std::string text, trimmed; } cases[] = {
        {"  a b  ", "a b"}, {"\t\r\nx\x01", "x"}, {"", ""}, {"   ", ""},
        {"\xE9\xA0", "\xE9\xA0"},      // bytes above 127 are letters, not blanks
        {std::string("\0a\0", 3), "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed);
}

TEST(TextHelpers, StringReplaceAllReplacesEveryOccurrenceOnce) {
    EXPECT_EQ(StringReplaceAll("1,5,7", ",", "."), "1.5.7");
    EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(StringReplaceAll("x''y", "'", ""), "xy");
    EXPECT_EQ(StringReplaceAll("abc", "", "-"), "abc");
    EXPECT_EQ(StringReplaceAll("", "a", "b"), "");
}

TEST(TextHelpers, ExtractFileNameKeepsWhatFollowsTheLastSlash) {
    EXPECT_EQ(ExtractFileName("/data/stara.sqb"), "stara.sqb");
    EXPECT_EQ(ExtractFileName("stara.sqb"), "stara.sqb");
    EXPECT_EQ(ExtractFileName("/data/"), "");
}

TEST(TextHelpers, FileExistsOnlyForRegularFilesAndTakesAnsiPaths) {
    FormatSettings = CzechFormatSettings();
    char folder[] = "/tmp/rtl-files-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // "žluť.sqb": UTF-8 on disk, cp1250 inside the system.
    const std::string utf8Name = dir + "/\xC5\xBElu\xC5\xA5.sqb";
    const std::string ansiName = dir + "/\x9Elu\x9D.sqb";
    close(open(utf8Name.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_TRUE(FileExists(ansiName));
    EXPECT_FALSE(FileExists(dir));            // a folder is not a file
    EXPECT_FALSE(FileExists(dir + "/none"));
    EXPECT_FALSE(FileExists(""));
    std::filesystem::remove_all(dir);
}

}  // namespace
