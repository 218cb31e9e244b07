// The data-link file on disk: the encodings it is read in, the files that are no data
// link, and writing it back as Windows writes it, readable only by its owner.
#include <gtest/gtest.h>
#include "platform/datalink/DataLink.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char16_t kHeader[] = u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";

std::string Utf16Bytes(const std::u16string& text, bool bigEndian, bool bom) {
    std::string out;
    if (bom) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

class DataLinkFile : public ::testing::Test {
protected:
    void SetUp() override {
        FormatSettings = CzechFormatSettings();
        char templ[] = "/tmp/datalink-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    int Mode(const std::string& path) {
        struct stat st{};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::string dir;
};

// The same Czech init string in every encoding the reader accepts gives the same
// cp1250 text.
TEST_F(DataLinkFile, ReadsEveryEncoding) {
    const std::u16string init16 = u"Provider=SQLOLEDB.1;Password=Žluťoučký kůň;Data Source=h";
    const std::string expected = "Provider=SQLOLEDB.1;Password=\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2;Data Source=h";
    const std::u16string file16 = std::u16string(kHeader) + init16 + u"\r\n";
    const std::string utf8 = "[oledb]\n; comment\n" + std::string(reinterpret_cast<const char*>(
        u8"Provider=SQLOLEDB.1;Password=Žluťoučký kůň;Data Source=h")) + "\n";
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"utf16le-bom", Utf16Bytes(file16, false, true)},
        {"utf16le-plain", Utf16Bytes(file16, false, false)},
        {"utf16be-bom", Utf16Bytes(file16, true, true)},
        {"utf8-bom", "\xEF\xBB\xBF" + utf8},
        {"utf8-plain", utf8},
        {"cp1250", "[oledb]\r\n; comment\r\n" + expected + "\r\n"},
        {"cr-only and blank lines", "\r\n[OLEDB]\r\r; comment\r\r  " + expected + "  \r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("mssql.udl", c.bytes);
        EXPECT_EQ(ReadDataLinkInitString(path), expected);
        EXPECT_EQ(ReadDataLinkFile(path).Get("Password"), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    }
}

// Files that are no data link fail with a message naming the file, never the password.
TEST_F(DataLinkFile, BrokenFilesFailClearlyWithoutThePassword) {
    const std::string secret = "Tajne-Heslo-77";
    struct Case { const char* name; std::string bytes; const char* messagePart; };
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"bom only", "\xFF\xFE", "is empty"},
        {"blank lines", "\r\n \r\n", "is empty"},
        {"header only", Utf16Bytes(kHeader, false, true), "holds no connection settings"},
        {"no header", "Provider=SQLOLEDB.1;Password=" + secret + "\r\n", "[oledb]"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + secret, "[oledb]"},
        {"unclosed quote", "[oledb]\r\nProvider=SQLOLEDB.1;Password=\"" + secret + "\r\n", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("mssql.udl", c.bytes);
        try {
            ReadDataLinkFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            std::string m = e.Message();
            EXPECT_NE(m.find(c.messagePart), std::string::npos) << m;
            EXPECT_EQ(m.find(secret), std::string::npos) << m;
        }
    }
}

TEST_F(DataLinkFile, MissingFileIsNamed) {
    try {
        ReadDataLinkFile(dir + "/none.udl");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.Message()).find(dir + "/none.udl"), std::string::npos) << e.Message();
        EXPECT_NE(std::string(e.Message()).find("does not exist"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(ReadDataLinkFile(dir), EDatabaseError);   // a folder
}

// The bytes Windows' data-link editor writes: BOM, UTF-16LE, CR LF, header and comment.
TEST_F(DataLinkFile, WritesWindowsFormatExactly) {
    TDataLink link = TDataLink::ParseInitString("Provider=SQLOLEDB.1;Password=\x8Elu\x9Do;Data Source=h,1433");
    std::string path = dir + "/mssql.udl";
    WriteDataLinkFile(path, link);
    std::u16string text = std::u16string(kHeader) + u"Provider=SQLOLEDB.1;Password=Žluťo;Data Source=h,1433\r\n";
    EXPECT_EQ(ReadBytes(path), Utf16Bytes(text, false, true));
    EXPECT_EQ(ReadBytes(path).substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(Mode(path), 0600);
}

// An existing file that others could read is narrowed to 0600 before the password goes in.
TEST_F(DataLinkFile, ExistingFileIsNarrowedTo0600) {
    std::string path = Write("mssql.udl", "old");
    chmod(path.c_str(), 0644);
    WriteDataLinkFile(path, TDataLink::ParseInitString("Provider=SQLOLEDB.1;Password=x"));
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(ReadDataLinkInitString(path), "Provider=SQLOLEDB.1;Password=x");
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0) << "a temporary file was left";
}

TEST_F(DataLinkFile, WriteIntoMissingFolderFailsNamingTheFile) {
    try {
        WriteDataLinkFile(dir + "/missing/mssql.udl", TDataLink::ParseInitString("Provider=SQLOLEDB.1;Password=Pw0rd!x"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.Message()).find(dir + "/missing/mssql.udl"), std::string::npos) << e.Message();
        EXPECT_EQ(std::string(e.Message()).find("Pw0rd"), std::string::npos) << e.Message();
    }
}

// Keys the program does not know stay, in their order, through a read and a write.
TEST_F(DataLinkFile, UnknownKeysSurviveARewrite) {
    const std::string init = "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Initial Catalog=k;"
                             "Data Source=h;Use Procedure for Prepare=1;Auto Translate=True;"
                             "Workstation ID=DILNA-PC;Application Name='Kvelmora; v3'";
    std::u16string text(kHeader);
    for (char c : init + "\r\n") text += static_cast<char16_t>(c);   // ASCII
    std::string path = Write("mssql.udl", Utf16Bytes(text, false, true));
    TDataLink link = ReadDataLinkFile(path);
    link.Set("data source", "h2,1500");
    link.Set("Password", "new;pw");
    WriteDataLinkFile(path, link);
    TDataLink back = ReadDataLinkFile(path);
    std::vector<std::string> keys;
    for (const auto& [k, v] : back.Properties) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Provider", "Persist Security Info", "User ID", "Initial Catalog",
                                              "Data Source", "Use Procedure for Prepare", "Auto Translate",
                                              "Workstation ID", "Application Name", "Password"}));
    EXPECT_EQ(back.Get("Data Source"), "h2,1500");
    EXPECT_EQ(back.Get("Application Name"), "Kvelmora; v3");
    EXPECT_EQ(back.Get("Password"), "new;pw");
}

}  // namespace
