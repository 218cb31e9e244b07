// Connecting to the source file: the path rules, and files that can't be read.
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include "SourceFile.h"

namespace {

using Connection = SourceFileTest;

// The message of the EDatabaseError that `action` raises; fails the test when it
// raises nothing.
template <typename Action>
std::string DatabaseError(Action action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no EDatabaseError";
    return {};
}

TEST_F(Connection, PathIsTrimmedAndGetsTheDefaultExtension) {
    MakeDatabase(folder + "/stara.sqb", "create table t(x integer); insert into t values(1);");
    MakeDatabase(folder + "/plain.db", "create table t(x integer); insert into t values(2);");
    std::filesystem::create_directory(folder + "/v2.old");
    MakeDatabase(folder + "/v2.old/kopie.sqb", "create table t(x integer); insert into t values(3);");
    const struct { std::string database; int value; } cases[] = {
        {"  " + folder + "/stara \t", 1},    // trimmed, then ".sqb" added
        {folder + "/stara.sqb", 1},
        {folder + "/plain.db", 2},           // an extension of its own stays
        {folder + "/v2.old/kopie", 3},       // a dot in a folder name is no extension
    };
    for (const auto& c : cases) {
        db.Database = c.database;
        db.Open();
        EXPECT_TRUE(db.Connected());
        Select("select x from t");
        EXPECT_EQ(query.Fields(0).AsInteger(), c.value) << c.database;
    }
}

TEST_F(Connection, MissingFileFailsAndIsNotCreated) {
    db.Database = folder + "/chybi";
    const std::string message = DatabaseError([&] { db.Open(); });
    EXPECT_NE(message.find(folder + "/chybi.sqb"), std::string::npos) << message;
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(std::filesystem::exists(folder + "/chybi.sqb"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/chybi"));
    db.Database = folder;   // a folder is not a database file
    DatabaseError([&] { db.Open(); });
    EXPECT_FALSE(db.Connected());
}

TEST_F(Connection, FileThatIsNotADatabaseFailsAtConnect) {
    {
        std::ofstream text(folder + "/filtry.sqb");
        for (int i = 0; i < 200; ++i) text << "material;nazev;Kabel USB " << i << "\n";
    }
    db.Database = folder + "/filtry.sqb";
    EXPECT_NE(DatabaseError([&] { db.Open(); }).find("file is not a database"), std::string::npos);
    EXPECT_FALSE(db.Connected());
    // An empty file is an empty database, which SQLite accepts; its tables are missing.
    close(open((folder + "/prazdna.sqb").c_str(), O_CREAT | O_WRONLY, 0600));
    db.Database = folder + "/prazdna.sqb";
    db.Open();
    EXPECT_NE(DatabaseError([&] { Select("select * from material"); }).find("no such table: material"), std::string::npos);
}

TEST_F(Connection, TruncatedFileFailsWithAnErrorNotACrash) {
    std::string sql = "create table opravy(id integer, popis text);";
    for (int i = 0; i < 400; ++i) sql += "insert into opravy values(" + std::to_string(i) + ", hex(randomblob(300)));";
    MakeDatabase(folder + "/cela.sqb", sql);
    const auto size = std::filesystem::file_size(folder + "/cela.sqb");
    for (auto cut : {size / 2, size_t(4096 + 100), size_t(50)}) {
        std::filesystem::copy_file(folder + "/cela.sqb", folder + "/useknuta.sqb",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(folder + "/useknuta.sqb", cut);
        db.Database = folder + "/useknuta.sqb";
        const std::string message = DatabaseError([&] {
            db.Open();
            Select("select * from opravy");
        });
        EXPECT_FALSE(message.empty()) << cut;
        EXPECT_FALSE(query.Active());
    }
}

TEST_F(Connection, CorruptPagesFailWithAnError) {
    std::string sql = "create table opravy(id integer, popis text);";
    for (int i = 0; i < 400; ++i) sql += "insert into opravy values(" + std::to_string(i) + ", hex(randomblob(300)));";
    MakeDatabase(folder + "/poskozena.sqb", sql);
    {   // scribble over the second page, the table's root
        std::fstream file(folder + "/poskozena.sqb", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        const std::string junk(600, '\xA5');
        file.write(junk.data(), junk.size());
    }
    db.Database = folder + "/poskozena.sqb";
    const std::string message = DatabaseError([&] {
        db.Open();
        Select("select * from opravy");
    });
    EXPECT_NE(message.find("malformed"), std::string::npos) << message;
}

TEST_F(Connection, FileLockedByAWriterFailsAtOnce) {
    MakeDatabase(folder + "/zamcena.sqb", "create table t(x integer); insert into t values(1);");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/zamcena.sqb").c_str(), &writer), SQLITE_OK);
    // Connected before the writer takes the file: the query fails.
    db.Database = folder + "/zamcena.sqb";
    db.Open();
    ASSERT_EQ(sqlite3_exec(writer, "begin exclusive; insert into t values(2);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(DatabaseError([&] { Select("select * from t"); }).find("database is locked"), std::string::npos);
    // Connecting while the writer holds it fails too.
    EXPECT_NE(DatabaseError([&] { db.Open(); }).find("database is locked"), std::string::npos);
    EXPECT_FALSE(db.Connected());
    sqlite3_exec(writer, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    db.Open();
    Select("select * from t");
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(Connection, ReopeningClosesFirstAndKeepsHeldResults) {
    OpenSource("create table t(x integer); insert into t values(1),(2);");
    Select("select x from t");
    db.Open();
    EXPECT_TRUE(db.Connected());
    // The held result does not depend on the connection.
    db.Close();
    EXPECT_EQ(query.RecordCount(), 2);
    query.Next();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
    EXPECT_THROW(Select("select x from t"), EDatabaseError);   // no connection
}

TEST_F(Connection, AnsiPathReachesTheFileSystemAsUtf8) {
    MakeDatabase(folder + "/\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD.sqb", "create table t(x integer); insert into t values(5);");
    db.Database = folder + "/\x9Elu\x9Dou\xE8k\xFD";   // cp1250, no extension
    db.Open();
    Select("select x from t");
    EXPECT_EQ(query.Fields(0).AsInteger(), 5);
}

TEST_F(Connection, OddDecimalSeparatorBecomesAPoint) {
    MakeDatabase(folder + "/a.sqb", "create table t(x float); insert into t values(12.5);");
    db.Database = folder + "/a.sqb";
    for (char separator : {',', '.'}) {
        FormatSettings.DecimalSeparator = separator;
        db.Open();
        EXPECT_EQ(FormatSettings.DecimalSeparator, separator);
    }
    FormatSettings.DecimalSeparator = ';';
    db.Open();
    EXPECT_EQ(FormatSettings.DecimalSeparator, '.');
    Select("select x from t");
    EXPECT_EQ(query.Fields(0).AsString(), "12.5");
}

}  // namespace
