// The empty-database command through the real stack.
#include "SystemFixture.h"

namespace {

using Rows = std::vector<OdbcClient::Row>;
using V = OdbcClient::Value;

const char* const Created = "Databáze vytvořena.";
const char* const NotCreated = "Databázi se nepodařilo vytvořit. Zkontrolujte připojení k serveru, případně zkuste zvolit jiný název databáze.";
const char* const Question = "Databáze na serveru už existuje, chcete vymazat její obsah?";

class EmptyDatabase : public SystemTest {
protected:
    void Press(const std::string& name = "kvelmora") {
        form->databazenaserverule->SetText(A(name));
        Click(&TForm1::prazdnadbbClick);
    }
    // Fills every table of the target with one row (the server numbers them).
    void FillAll() {
        auto t = Target();
        t->Exec("INSERT INTO material (kod) VALUES ('m'); INSERT INTO prematerial (kod) VALUES ('p');"
                "INSERT INTO zakaznici (jmeno) VALUES ('z'); INSERT INTO users (uzivatel) VALUES ('u');"
                "INSERT INTO opravy (stav) VALUES ('o');");
    }
    std::vector<std::string> Counts() {
        auto t = Target();
        std::vector<std::string> counts;
        for (const char* table : {"material", "prematerial", "zakaznici", "opravy", "users"})
            counts.push_back(*t->Scalar(std::string("SELECT COUNT(*) FROM ") + table));
        return counts;
    }
};

TEST_F(EmptyDatabase, CreatesAMissingDatabase) {
    Press();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{Created});
    EXPECT_EQ(U(boxes[0].Caption), "Informace.");
    EXPECT_EQ(boxes[0].Icon, mtInformation);
    EXPECT_EQ(Counts(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    // The connection stays open with the new database current.
    EXPECT_TRUE(form->ADOConnection1.Connected());
    EXPECT_TRUE(form->tabulkaexistuje("opravy"));
}

TEST_F(EmptyDatabase, YesEmptiesAndIdentitiesRestart) {
    Press();
    FillAll();
    FillAll();
    boxes.clear();
    answers = {mrYes};
    Press();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{Question});
    EXPECT_EQ(U(boxes[0].Caption), "Dotaz");
    EXPECT_EQ(boxes[0].Icon, mtWarning);
    EXPECT_EQ(boxes[0].Buttons, mbYesNo);
    EXPECT_EQ(Counts(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    FillAll();
    auto t = Target();
    EXPECT_EQ(t->Scalar("SELECT id FROM material"), V("1"));
    EXPECT_EQ(t->Scalar("SELECT userid FROM users"), V("1"));
    EXPECT_EQ(t->Scalar("SELECT cislozakazky FROM opravy"), V("1"));
    // Emptying tables that are empty already succeeds silently.
    boxes.clear();
    answers = {mrYes};
    Press();
    answers = {mrYes};
    Press();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Question, Question}));
}

TEST_F(EmptyDatabase, NoChangesNothing) {
    Press();
    FillAll();
    boxes.clear();
    answers = {mrNo};
    Press();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Question});
    EXPECT_EQ(Counts(), (std::vector<std::string>{"1", "1", "1", "1", "1"}));
}

// A name differing only in letter case counts as absent; the server refuses to create it.
TEST_F(EmptyDatabase, CaseDifferingNameFailsToCreate) {
    Target("")->Exec("CREATE DATABASE Kvelmora");
    Press("kvelmora");
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{NotCreated});
    EXPECT_EQ(U(boxes[0].Caption), "Chyba.");
    EXPECT_EQ(boxes[0].Icon, mtError);
}

TEST_F(EmptyDatabase, MissingSchemaScriptGivesTwoMessages) {
    std::remove((folder + "/schemams.sql").c_str());
    Press();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Nenalezen definiční soubor databáze schemams.sql", NotCreated}));
    EXPECT_EQ(Target("")->Query("SELECT name FROM sys.databases WHERE name = 'kvelmora'"), Rows{});
}

// An empty schema script: the database is made, the empty batch fails, creation fails.
TEST_F(EmptyDatabase, EmptySchemaScriptFails) {
    FILE* f = std::fopen((folder + "/schemams.sql").c_str(), "wb");
    std::fputs("\r\n\n", f);
    std::fclose(f);
    Press();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{NotCreated});
}

// The script goes as one batch of its non-empty lines: LF and CR LF end lines, empty
// lines are dropped, lines of blanks stay, and a lone CR is no line end.
TEST_F(EmptyDatabase, ScriptLinesAsOneBatch) {
    FILE* f = std::fopen((folder + "/schemams.sql").c_str(), "wb");
    std::string script;
    for (const char* table : {"material", "prematerial", "zakaznici", "users", "opravy"})
        script += std::string("CREATE TABLE ") + table + " (id int)\r\n\r\n";
    script += "\n   \nSELECT 1\rAS x\n-- the end";
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
    Press();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{Created});
    EXPECT_EQ(form->adoquery1pom.SQL.Lines(),
              (std::vector<AnsiString>{"CREATE TABLE material (id int)", "CREATE TABLE prematerial (id int)",
                                       "CREATE TABLE zakaznici (id int)", "CREATE TABLE users (id int)",
                                       "CREATE TABLE opravy (id int)", "   ", "SELECT 1\rAS x", "-- the end"}));
    EXPECT_TRUE(form->tabulkaexistuje("opravy"));
}

// A truncation the server refuses (a table that a foreign key refers to) goes to the
// default error report; the truncations before it stay uncommitted until the connection
// closes, and are then rolled back.
TEST_F(EmptyDatabase, RefusedTruncationLeavesEarlierOnesUncommitted) {
    Press();
    FillAll();
    Target()->Exec("ALTER TABLE material ADD CONSTRAINT fk_material_opravy FOREIGN KEY (cislozakazky) "
                   "REFERENCES opravy (cislozakazky)");
    boxes.clear();
    answers = {mrYes};
    Press();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(U(boxes[1].Caption), ProgramTitle);
    EXPECT_EQ(boxes[1].Icon, mtError);
    EXPECT_TRUE(form->ADOConnection1.InTransaction());
    form->odpojit();
    EXPECT_EQ(Counts(), (std::vector<std::string>{"1", "1", "1", "1", "1"}));
}

}  // namespace
