// The console mode, run as a script would run the program.
#include <gtest/gtest.h>
#include <sstream>
#include "tests/support/StandinProcess.h"

namespace {

TEST(ConsoleMode, HelpAndWrongArguments) {
    std::string out;
    EXPECT_EQ(RunCapture(std::string("'") + PROGRAM_PATH + "' --help", out), 0);
    EXPECT_NE(out.find("--import FILE"), std::string::npos);
    EXPECT_NE(out.find("--empty [--yes]"), std::string::npos);
    for (const char* args : {"--import", "--import a.sqb --bogus", "--import a.sqb --yes", "--empty --literal",
                             "--import a.sqb --empty"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunCapture(std::string("'") + PROGRAM_PATH + "' " + args + " </dev/null", out), 1);
        EXPECT_NE(out.find("Usage:"), std::string::npos);
    }
}

// A run that ends through an error message exits with 1, and the message reaches the
// terminal with its caption.
TEST(ConsoleMode, FailedRunExitsWithOne) {
    std::string out;
    EXPECT_EQ(RunCapture(std::string("env -u DISPLAY '") + PROGRAM_PATH + "' --import /nonexistent/stara.sqb </dev/null", out), 1);
#ifdef KVELMORA_HAS_TARGET
    EXPECT_NE(out.find("Chyba. Zdrojová databáze sqlite nenalezena"), std::string::npos) << out;
#endif
}

}  // namespace

#ifdef KVELMORA_HAS_TARGET
namespace {

/* The summary line of a table (named by the first word of `table`): its name and
   counts, single-spaced, without the seconds. */
std::string SummaryLine(const std::string& out, const std::string& table) {
    std::string name = table.substr(0, table.find(' '));
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, read, inserted, rejected;
        if (words >> first >> read >> inserted >> rejected && first == name) return first + " " + read + " " + inserted + " " + rejected;
    }
    return "";
}

// The console mode through the real stack: a copy of the program in its own folder (the
// program folder holds mssql.udl and schemams.sql), the sample file imported, a row the
// server refuses, and the empty-database command with and without --yes.
class ConsoleAgainstStandin : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("window-console");
        server.WriteUdl(folder);
        std::string out;
        ASSERT_EQ(RunCapture("cp '" PROGRAM_PATH "' '" SOURCE_DIR "/resources/schemams.sql' '" + folder + "/' && sqlite3 '" +
                                 folder + "/sample.sqb' < '" SOURCE_DIR "/resources/sample-v2.sql'",
                             out), 0) << out;
    }
    void TearDown() override {
        std::string out;
        RunCapture("rm -rf '" + folder + "'", out);
    }
    int Run(const std::string& args, std::string& out) {
        return RunCapture("cd / && env -u DISPLAY '" + folder + "/kvelmora-migrate' " + args, out);
    }
    StandinProcess server;
    std::string folder;
};

TEST_F(ConsoleAgainstStandin, ImportSummaryAndExitStatus) {
    std::string out;
    ASSERT_EQ(Run("--import '" + folder + "/sample.sqb' --database kv2 </dev/null", out), 0) << out;
    for (const char* line : {"material 3 3 0", "prematerial 3 3 0", "zakaznici 3 3 0", "users 3 3 0", "opravy 2 2 0"})
        EXPECT_EQ(SummaryLine(out, line), line) << out;
    EXPECT_NE(out.find("import tabulky opravy"), std::string::npos) << out;

    // In literal mode a missing price leaves a gap in the statement: the server refuses
    // that row, the error log shows it with its statement, the other rows arrive, and the
    // exit status says so.
    EXPECT_EQ(Run("--import '" + folder + "/sample.sqb' --database kv2 --literal </dev/null", out), 2) << out;
    EXPECT_EQ(SummaryLine(out, "prematerial"), "prematerial 3 2 1") << out;
    EXPECT_NE(out.find("insert into prematerial (id,kod,nazev,cena,udaj1,udaj2) values(\n4,"), std::string::npos) << out;
}

TEST_F(ConsoleAgainstStandin, EmptyAsksUnlessYes) {
    std::string out;
    ASSERT_EQ(Run("--empty --database kv3 </dev/null", out), 0) << out;        // created: nothing to ask
    EXPECT_NE(out.find("vytvořena"), std::string::npos) << out;
    ASSERT_EQ(Run("--empty --database kv3 </dev/null", out), 0) << out;        // exists: asked, no answer is No
    EXPECT_NE(out.find("Dotaz"), std::string::npos) << out;
    EXPECT_NE(out.find("[a/n]"), std::string::npos) << out;
    ASSERT_EQ(Run("--empty --yes --database kv3 </dev/null", out), 0) << out;
    EXPECT_EQ(out.find("[a/n]"), std::string::npos) << out;
}

}  // namespace
#endif
