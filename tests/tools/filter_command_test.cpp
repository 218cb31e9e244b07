// The filter conversion through the window's command on real files in a program folder:
// byte-exact results, and what stays after each kind of failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "app/Unit1.h"
#include "tests/support/StandinProcess.h"

namespace {

// Bytes of a literal, embedded NULs included.
#define B(literal) std::string(literal, sizeof(literal) - 1)

class FilterCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("kvelmora-filters");
        form = std::make_unique<TForm1>(true);
        form->ProgramFolderOverride = Utf8ToAnsi(folder + "/");
        form->ShowMessageHook = [this](const AnsiString& text) { messages.push_back(text); };
        form->MessageBoxHook = [this](const AnsiString& text, const AnsiString&, TMsgDlgType, TMsgDlgButtons) {
            messages.push_back("box: " + text);
            return mrOk;
        };
    }
    void TearDown() override {
        form.reset();
        std::string cmd = "rm -rf '" + folder + "'";
        if (std::system(cmd.c_str()) != 0) { /* harmless */ }
    }
    std::string Path(const char* name) const { return folder + "/" + name; }
    void Write(const char* name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const char* name) const {
        struct stat st;
        return stat(Path(name).c_str(), &st) == 0;
    }
    void Press() {
        TForm1* f = form.get();
        f->RunCommand([f] { f->filtrybClick(); });
    }

    std::string folder;
    std::unique_ptr<TForm1> form;
    std::vector<AnsiString> messages;
};

TEST_F(FilterCommand, ConvertsByteForByte) {
    struct Case { const char* name; std::string input; std::string output; };
    const Case cases[] = {
        {"no occurrence", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"LF ends and no final line end", "a\nb", "a\r\nb\r\n"},
        {"twice with a blank", "x vyrizenidodnu vyrizenidodnu\r\n", "x predatumzhotoveni predatumzhotoveni\r\n"},
        {"twice without a blank", "vyrizenidodnuvyrizenidodnu", "predatumzhotovenipredatumzhotoveni\r\n"},
        {"upper case stays", "Vyrizenidodnu VYRIZENIDODNU\r\n", "Vyrizenidodnu VYRIZENIDODNU\r\n"},
        {"inside a longer word", "avyrizenidodnub\r\n", "apredatumzhotovenib\r\n"},
        {"empty file", "", "\r\n"},
        {"Ctrl+Z after the last line", "a\r\n\x1a", "a\r\n"},
        {"Ctrl+Z at a line start", "a\r\n\x1a" "b\r\nvyrizenidodnu\r\n", "a\r\n"},
        {"Ctrl+Z at the start", "\x1a" "abc", "\r\n"},
        {"lone CR dropped", "ab\rcd\r\n", "abcd\r\n"},
        {"8-bit text untouched", B("\xE8\x9A=vyrizenidodnu\xFF\x00!\n"), B("\xE8\x9A=predatumzhotoveni\xFF\x00!\r\n")},
        {"empty lines kept", "\n\r\n\n", "\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Write("filtry.txt", c.input);
        Press();
        EXPECT_EQ(Read("filtry.txt"), c.output) << c.name;
        EXPECT_FALSE(Exists("filtry2.txt")) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
    }
}

TEST_F(FilterCommand, SecondRunChangesNothingAndStaleTemporaryIsReplaced) {
    Write("filtry.txt", "vyrizenidodnu > 3\nx");
    Write("filtry2.txt", "stale leftover of a failed run\r\n");
    Press();
    const std::string once = Read("filtry.txt");
    EXPECT_EQ(once, "predatumzhotoveni > 3\r\nx\r\n");
    Press();
    EXPECT_EQ(Read("filtry.txt"), once);
    EXPECT_FALSE(Exists("filtry2.txt"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FilterCommand, MissingFile) {
    Press();
    ASSERT_EQ(messages, std::vector<AnsiString>{"EInOutError: File not found"});
    EXPECT_FALSE(Exists("filtry.txt"));
    EXPECT_FALSE(Exists("filtry2.txt"));
}

// Another program holds the file locked: a sharing violation, and nothing is created.
TEST_F(FilterCommand, LockedFile) {
    Write("filtry.txt", "vyrizenidodnu\r\n");
    int holder = open(Path("filtry.txt").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    Press();
    close(holder);
    EXPECT_EQ(messages, std::vector<AnsiString>{"EInOutError: I/O error 32"});
    EXPECT_EQ(Read("filtry.txt"), "vyrizenidodnu\r\n");
    EXPECT_FALSE(Exists("filtry2.txt"));
}

// A filtry.txt that opens but cannot be read (here a folder of that name): the read
// fails, filtry.txt stays, and filtry2.txt holds what was written so far (nothing).
TEST_F(FilterCommand, UnreadableFile) {
    ASSERT_EQ(mkdir(Path("filtry.txt").c_str(), 0755), 0);
    Press();
    EXPECT_EQ(messages, std::vector<AnsiString>{"EInOutError: File access denied"});
    struct stat st;
    ASSERT_EQ(stat(Path("filtry.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(Read("filtry2.txt"), "");
}

// The temporary file cannot be created (a folder stands in its place): filtry.txt stays
// as it was, and so does what stands at filtry2.txt.
TEST_F(FilterCommand, TemporaryFileCannotBeCreated) {
    Write("filtry.txt", "vyrizenidodnu\n");
    ASSERT_EQ(mkdir(Path("filtry2.txt").c_str(), 0755), 0);
    Press();
    EXPECT_EQ(messages, std::vector<AnsiString>{"EInOutError: File access denied"});
    EXPECT_EQ(Read("filtry.txt"), "vyrizenidodnu\n");
    struct stat st;
    ASSERT_EQ(stat(Path("filtry2.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
