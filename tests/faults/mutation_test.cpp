// Mutated version-2 files: random byte flips, truncations, and pages cut and spliced,
// from fixed seeds.  Most go through the window's import in this process (fast); a few
// through the program as a process of its own.  Every run must end normally: in
// process the command returns, as a process the exit status is 0, 1 or 2.
// KVELMORA_MUTATIONS sets the number of in-process files (default 300) for longer runs
// by hand; KVELMORA_MUTATION_SEED the first seed.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include "FaultSupport.h"
#include "SystemFixture.h"

namespace {

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Mutation : public SystemTest {
protected:
    // The file every mutation starts from: rows in all five tables, texts with cp1250
    // letters and quotes, NULLs, and 1 KiB pages so that the tables span many pages.
    std::string Original() {
        std::string path = MakeSource("PRAGMA page_size=1024;" + V2AllTables() + "BEGIN;" + V2Rows(25) +
                                      "INSERT INTO material VALUES(900, 9, " + T("Žluťoučký") + ", '  \"Kabel\"', NULL, "
                                      "NULL, 1.5, 'x''y', NULL);"
                                      "INSERT INTO zakaznici VALUES(900, NULL, " + T("Jiří") + ", NULL, NULL, NULL, NULL, "
                                      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, ' 0 ', NULL, NULL, NULL, NULL);" +
                                      OpravyInsert(900, {{1, "'31.12.2010'"}, {2, "NULL"}}) + "COMMIT;");
        return path;
    }
};

// A few hundred mutated files through the window's import, one after the other in the
// same window: each run returns, and the window stays ready for the next.
TEST_F(Mutation, InProcessImportsReturn) {
    const int count = EnvNumber("KVELMORA_MUTATIONS", 300);
    const int firstSeed = EnvNumber("KVELMORA_MUTATION_SEED", 1);
    const std::string original = ReadBytes(Original());
    const std::string current = folder + "/mutated.sqb";
    // Should the process die, the file that killed it is still here.
    std::cerr << "[ mutation ] files in " << folder << std::endl;
    // How the runs ended, by the start of their first message, for a look by hand.
    std::map<std::string, std::pair<int, int>> endings;   // runs, first seed
    for (int seed = firstSeed; seed < firstSeed + count; ++seed) {
        std::mt19937 rng(seed);
        std::string what;
        WriteBytes(current, Mutate(original, 1024, rng, what)); WriteBytes("/tmp/fmut" + std::to_string(seed) + ".sqb", ReadBytes(current));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + what);
        boxes.clear();
        const bool parameterMode = seed % 2 == 1;
        form->Label1->SetCaption(A(current));
        form->parametrychb->SetChecked(parameterMode);
        ASSERT_TRUE(form->RunCommand([this] { form->importovatbClick(); }));
        ASSERT_FALSE(form->CommandRunning());
        // Whatever ended the run was said in a message box with an error icon.
        for (const TBox& box : boxes) EXPECT_EQ(box.Icon, mtError) << U(box.Text);
        auto& ending = endings[boxes.empty() ? std::string("(no message)") : U(boxes[0].Text).substr(0, 50)];
        if (ending.first++ == 0) ending.second = seed;
    }
    for (const auto& [text, ending] : endings)
        std::cerr << "[ mutation ] " << ending.first << " x " << text << " (first seed " << ending.second << ")" << std::endl;
}

// A handful of mutated files through the program as a process: a normal exit with 0,
// 1 or 2, never a signal or a hang.
TEST_F(Mutation, ProgramExitsNormally) {
    const std::string programFolder = MakeProgramFolder(*server);
    const std::string original = ReadBytes(Original());
    const int count = EnvNumber("KVELMORA_PROCESS_MUTATIONS", 8);
    for (int seed = 5001; seed < 5001 + count; ++seed) {
        std::mt19937 rng(seed);
        std::string what;
        const std::string path = programFolder + "/mutated" + std::to_string(seed) + ".sqb";
        WriteBytes(path, Mutate(original, 1024, rng, what));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + what);
        std::vector<std::string> args{"--import", path};
        if (seed % 2 == 0) args.push_back("--literal");
        ProgramRun run = RunProgram(programFolder + "/kvelmora-migrate", args, 60);
        EXPECT_TRUE(run.exited && run.code >= 0 && run.code <= 2) << run.Describe();
    }
    std::filesystem::remove_all(programFolder);
}

}  // namespace
