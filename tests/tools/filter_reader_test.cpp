// The filter file's line reading rules and the replacement, as tables of cases, and the
// file error codes and texts.
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#include "tools/FilterLineReader.h"
#include "tools/InOutError.h"

namespace {

// Reads lines as the conversion does: one line always, the end test after it.
std::vector<std::string> ReadAll(TFilterLineReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    do {
        EXPECT_TRUE(reader.ReadLine(line));
        lines.push_back(line);
    } while (!reader.AtEnd());
    EXPECT_EQ(reader.Error(), 0);
    return lines;
}

std::vector<std::string> ReadBuffer(const std::string& input) {
    TFilterLineReader reader(input.data(), input.size());
    return ReadAll(reader);
}

// The same input through a real file, so that the chunked reading is exercised.
std::vector<std::string> ReadFile(const std::string& input) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    TFilterLineReader reader(f);
    auto lines = ReadAll(reader);
    std::fclose(f);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(FilterLineReader, LineEndsCtrlZAndLoneCr) {
    struct Case { const char* name; std::string input; Lines lines; };
    const Case cases[] = {
        {"empty file gives one empty line", "", {""}},
        {"no final line end", "abc", {"abc"}},
        {"LF ends", "a\nb\n", {"a", "b"}},
        {"CR LF ends", "a\r\nb", {"a", "b"}},
        {"lone CR dropped", std::string("ab\rcd\r\n"), {"abcd"}},
        {"lone CR at the end dropped", "a\r", {"a"}},
        {"CR CR LF", "a\r\r\nb", {"a", "b"}},
        {"empty lines stay", "\n\n", {"", ""}},
        {"file starting with Ctrl+Z is empty", std::string("\x1a" "abc\r\n"), {""}},
        {"Ctrl+Z after the last line break", std::string("a\r\n\x1a"), {"a"}},
        {"Ctrl+Z at a line start ends the input", std::string("a\n\x1a" "b\nc\n"), {"a"}},
        {"Ctrl+Z inside a line is a byte", std::string("a\x1a" "b\nc"), {"a\x1a" "b", "c"}},
        {"high bytes pass", std::string("\xE8\x9A\xF8\xFF\x00z", 6), {std::string("\xE8\x9A\xF8\xFF\x00z", 6)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBuffer(c.input), c.lines) << c.name;
        EXPECT_EQ(ReadFile(c.input), c.lines) << c.name << " (file)";
    }
}

TEST(FilterLineReader, LongLinesAcrossChunks) {
    // A CR that ends one chunk with its LF at the start of the next still ends the line,
    // and a lone CR at a chunk's end is still dropped.
    const size_t chunk = 1 << 16;
    std::string first(chunk - 1, 'x');
    std::string input = first + "\r\nnext\n" + std::string(3 * chunk, 'y');
    EXPECT_EQ(ReadFile(input), (Lines{first, "next", std::string(3 * chunk, 'y')}));
    std::string lone = std::string(chunk - 1, 'a') + "\rb";
    EXPECT_EQ(ReadFile(lone), (Lines{std::string(chunk - 1, 'a') + "b"}));
}

TEST(ConvertFilterLine, ReplacesEveryExactOccurrence) {
    struct Case { const char* line; const char* converted; };
    const Case cases[] = {
        {"vyrizenidodnu", "predatumzhotoveni"},
        {"vyrizenidodnu>5 and vyrizenidodnu<9", "predatumzhotoveni>5 and predatumzhotoveni<9"},
        {"vyrizenidodnuvyrizenidodnu", "predatumzhotovenipredatumzhotoveni"},
        {"avyrizenidodnub", "apredatumzhotovenib"},
        {"Vyrizenidodnu", "Vyrizenidodnu"},
        {"VYRIZENIDODNU", "VYRIZENIDODNU"},
        {"vyrizenidodn", "vyrizenidodn"},
        {"vyrizenidodnuu", "predatumzhotoveniu"},
        {"", ""},
        {"predatumzhotoveni", "predatumzhotoveni"},
    };
    std::string scratch;
    for (const auto& c : cases) {
        std::string line = c.line;
        ConvertFilterLine(line, scratch);
        EXPECT_EQ(line, c.converted) << c.line;
    }
}

TEST(InOutError, CodesAndTexts) {
    struct Case { int systemError; int code; const char* text; };
    const Case cases[] = {
        {ENOENT, 2, "File not found"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EINVAL, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EBUSY, 32, "I/O error 32"},
        {ETXTBSY, 32, "I/O error 32"},
        {EWOULDBLOCK, 32, "I/O error 32"},
        {EIO, EIO, "I/O error 5"},   // EIO is 5 here, but it is no access denial
        {EXDEV, EXDEV, "I/O error 18"},
    };
    for (const auto& c : cases) {
        EInOutError e = InOutErrorFromErrno(c.systemError);
        EXPECT_EQ(e.ErrorCode, c.code) << c.text;
        EXPECT_EQ(e.Message(), c.text);
        EXPECT_STREQ(e.ClassName(), "EInOutError");
    }
}

}  // namespace
