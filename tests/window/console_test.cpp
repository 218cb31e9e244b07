// The console mode, run as a script would run the program.
#include <gtest/gtest.h>
#include "tests/support/StandinProcess.h"

namespace {

TEST(ConsoleMode, HelpAndWrongArguments) {
    std::string out;
    EXPECT_EQ(RunCapture(std::string("'") + PROGRAM_PATH + "' --help", out), 0);
    EXPECT_NE(out.find("--import FILE"), std::string::npos);
    EXPECT_NE(out.find("--empty [--yes]"), std::string::npos);
    struct Case { const char* args; };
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
