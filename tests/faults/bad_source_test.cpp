// Damaged and unusable source files through the console mode, the program running as a
// process of its own in a program folder of the test: each ends with a clear message
// and exit status 1, never a crash signal or a hang, in both statement modes.
#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include "FaultSupport.h"
#include "SystemFixture.h"

namespace {

using V = OdbcClient::Value;

class BadSourceFile : public ::testing::Test {
public:
    void SetUp() override { folder = MakeProgramFolder(server); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    ProgramRun Import(const std::string& source, bool literal) {
        std::vector<std::string> args{"--import", source};
        if (literal) args.push_back("--literal");
        return RunProgram(folder + "/kvelmora-migrate", args, 60);
    }
    // A whole version-2 file with rows in every table, small pages so that each table
    // spans several of them.
    std::string GoodSource(const std::string& name, int perTable = 40) {
        std::string path = folder + "/" + name;
        SqliteExec(path, "PRAGMA page_size=1024;" + V2AllTables() + "BEGIN;" + V2Rows(perTable) + "COMMIT;");
        return path;
    }
    OdbcClient::Value Count(const char* table) {
        OdbcClient target(server.OdbcConnectionString("kvelmora"));
        return target.Scalar(std::string("SELECT COUNT(*) FROM ") + table);
    }

    StandinProcess server;
    std::string folder;
};

// The root page of a table in an SQLite file.
int RootPage(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").c_str(), -1, &st, nullptr);
    int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return page;
}

struct BadFile {
    const char* name;
    // Makes the file; answers its path.
    std::function<std::string(BadSourceFile&, const std::string& folder)> make;
    // What the operator is told (part of the text), in parameter and in literal mode.
    const char* message;
    const char* literalMessage;
    // Tables copied whole before the run ended; -1: the run ended before it sent
    // anything, so no target database was created.
    int wholeTablesBefore;
};

// Each case in both modes: exit status 1 from a normal exit, its message on the
// terminal, the tables before the failing one whole and the rest empty.
TEST_F(BadSourceFile, EndsWithAMessageAndExitOne) {
    const std::vector<BadFile> cases = {
        {"not an SQLite database",
         [](BadSourceFile&, const std::string& f) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "Kvelmora 2 export, line " + std::to_string(i) + "\r\n";
             WriteBytes(f + "/text.sqb", text);
             return f + "/text.sqb";
         },
         "Chyba. Nejde se připojit k databázi sqlitetext.sqb", "Chyba. Nejde se připojit k databázi sqlitetext.sqb", -1},
        {"truncated",
         [](BadSourceFile& t, const std::string&) {
             std::string path = t.GoodSource("truncated.sqb");
             std::string bytes = ReadBytes(path);
             WriteBytes(path, bytes.substr(0, bytes.size() * 6 / 10));
             return path;
         },
         "Chyba. Nejde se připojit k databázi sqlitetruncated.sqb",
         "Chyba. Nejde se připojit k databázi sqlitetruncated.sqb", -1},
        {"corrupt inside a table",
         [](BadSourceFile& t, const std::string&) {
             std::string path = t.GoodSource("corrupt.sqb");
             const int root = RootPage(path, "opravy");
             std::string bytes = ReadBytes(path);
             // The page header of the table's root: a page type that does not exist.
             const size_t at = static_cast<size_t>(root - 1) * 1024;
             for (size_t k = 0; k < 12; ++k) bytes[at + k] = static_cast<char>(0xA5);
             WriteBytes(path, bytes);
             return path;
         },
         "malformed", "malformed", 4},
        {"lacking a table",
         [](BadSourceFile& t, const std::string&) {
             std::string path = t.GoodSource("nousers.sqb");
             SqliteExec(path, "DROP TABLE users;");
             return path;
         },
         "no such table: users", "no such table: users", 3},
        {"lacking a column",
         [](BadSourceFile& t, const std::string&) {
             std::string path = t.GoodSource("nocolumn.sqb");
             SqliteExec(path, "ALTER TABLE zakaznici DROP COLUMN udaj3;");
             return path;
         },
         "Field 'udaj3' not found", "List index out of bounds (18)", 2},
    };
    const char* tables[] = {"material", "prematerial", "zakaznici", "users", "opravy"};
    for (const BadFile& c : cases) {
        const std::string path = c.make(*this, folder);
        for (bool literal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (literal ? ", literal mode" : ", parameter mode"));
            {
                OdbcClient master(server.OdbcConnectionString());
                if (master.Scalar("SELECT COUNT(*) FROM sys.databases WHERE name = 'kvelmora'") != V("0"))
                    master.Exec("DROP DATABASE kvelmora");
            }
            ProgramRun run = Import(path, literal);
            ASSERT_TRUE(run.exited && run.code == 1) << run.Describe();
            EXPECT_NE(run.err.find(literal ? c.literalMessage : c.message), std::string::npos) << run.Describe();
            if (c.wholeTablesBefore < 0) {
                OdbcClient master(server.OdbcConnectionString());
                EXPECT_EQ(master.Scalar("SELECT COUNT(*) FROM sys.databases WHERE name = 'kvelmora'"), V("0"));
                continue;
            }
            for (int t = 0; t < c.wholeTablesBefore; ++t) EXPECT_EQ(Count(tables[t]), V("40")) << tables[t];
            for (int t = c.wholeTablesBefore; t < 5; ++t) EXPECT_EQ(Count(tables[t]), V("0")) << tables[t];
        }
    }
}

// A source file that another program is writing: while the writer only holds its
// write lock, the import reads what was committed before (not the pending change);
// once the writer holds the file exclusively, the import ends with a message at once
// instead of waiting; after the writer has gone the file imports whole.
TEST_F(BadSourceFile, LockedByAnotherWriter) {
    const std::string path = GoodSource("inuse.sqb", 5);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM material;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        ProgramRun run = Import(path, false);
        EXPECT_TRUE(run.exited && run.code == 0) << run.Describe();
        EXPECT_EQ(Count("material"), V("5"));
    }
    ASSERT_EQ(sqlite3_exec(writer, "ROLLBACK; BEGIN EXCLUSIVE; DELETE FROM material;", nullptr, nullptr, nullptr), SQLITE_OK);
    for (bool literal : {false, true}) {
        SCOPED_TRACE(literal ? "literal mode" : "parameter mode");
        ProgramRun run = Import(path, literal);
        EXPECT_TRUE(run.exited && run.code == 1) << run.Describe();
        EXPECT_NE(run.err.find("Chyba. Nejde se připojit k databázi sqliteinuse.sqb"), std::string::npos) << run.Describe();
    }
    sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ProgramRun run = Import(path, false);
    EXPECT_TRUE(run.exited && run.code == 0) << run.Describe();
    EXPECT_EQ(Count("material"), V("5"));
}

}  // namespace
