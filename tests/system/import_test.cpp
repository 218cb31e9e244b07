// The import run through the real stack: its messages, the drop and re-creation of the
// target, and the material table in both statement modes.
#include "SystemFixture.h"
#include <sys/file.h>
#include "platform/datalink/DataLink.h"

namespace {

using Rows = std::vector<OdbcClient::Row>;
using V = OdbcClient::Value;

const std::string WorkedExampleRow =
    std::string("INSERT INTO material VALUES(12, 1044, 'A-1', '  \"Kabel USB\"', '', 12.5, 2, NULL, 'x''y');");

class ImportRun : public SystemTest {};

// The worked example in literal mode: the statement lines exactly, and the row stored.
TEST_F(ImportRun, WorkedExampleInLiteralMode) {
    Import(MakeSource(V2AllTables() + WorkedExampleRow), false);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    // The other tables are empty, so the query still holds the material row's statement.
    const std::vector<AnsiString> expected = {
        "insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values(",
        "12,", "1044,", "'A-1',", "'Kabel USB',", "'',", "12.5,", "2,", "'',", "'xy');"};
    EXPECT_EQ(form->adoquery1pom.SQL.Lines(), expected);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    Rows rows = Target()->Query("SELECT id, cislozakazky, kod, nazev, seriovecislo, cena, pocet, udaj1, udaj2 FROM material");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (OdbcClient::Row{V("12"), V("1044"), V("A-1"), V("Kabel USB"), V(""), V("12.5"), V("2"), V(""), V("xy")}));
}

// The same row in parameter mode keeps its text unchanged; a NULL text is an empty text.
TEST_F(ImportRun, WorkedExampleInParameterMode) {
    Import(MakeSource(V2AllTables() + WorkedExampleRow), true);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    Rows rows = Target()->Query("SELECT id, cislozakazky, kod, nazev, seriovecislo, cena, pocet, udaj1, udaj2 FROM material");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (OdbcClient::Row{V("12"), V("1044"), V("A-1"), V("  \"Kabel USB\""), V(""), V("12.5"), V("2"), V(""), V("x'y")}));
    EXPECT_TRUE(form->sb1->currentMessage().isEmpty());
    EXPECT_FALSE(form->ADOConnection1.Connected());
}

// A fractional count under a decimal comma is written with a point in literal mode, so
// the row is kept rather than split into one value too many.
TEST_F(ImportRun, FractionalCountKeptInLiteralMode) {
    Import(MakeSource(V2AllTables() + "INSERT INTO material VALUES(1, 1, 'k', 'n', 's', 0.5, 1.5, 'a', 'b');"), false);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_EQ(Target()->Scalar("SELECT pocet FROM material WHERE id = 1"), V("1.5"));
}

// A refused row leaves the error line, its statement and an empty line; the rows after it
// arrive and the refused one is missing.  In both modes.
TEST_F(ImportRun, RefusedRowIsLoggedAndSkipped) {
    const std::string rows = "INSERT INTO material VALUES(1, 1, 'k1', 'first', '', 1, 1, '', '');"
                             "INSERT INTO material VALUES(1, 2, 'k2', 'duplicate', '', 1, 1, '', '');"
                             "INSERT INTO material VALUES(3, 3, 'k3', 'later', '', 1, 1, '', '');";
    for (bool parameterMode : {true, false}) {
        SCOPED_TRACE(parameterMode ? "parameter mode" : "literal mode");
        form->ErrorLogClear();
        Import(MakeSource(V2AllTables() + rows), parameterMode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        std::vector<std::string> log = LogLines();
        std::vector<std::string> statement;
        if (parameterMode)
            statement = {"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values("
                         ":idp,:cislozakazkyp,:kodp,:nazevp,:seriovecislop,:cenap,:pocetp,:udaj1p,:udaj2p)"};
        else
            statement = {"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values(",
                         "1,", "2,", "'k2',", "'duplicate',", "'',", "1,", "1,", "'',", "'');"};
        ASSERT_EQ(log.size(), statement.size() + 2);
        EXPECT_EQ(log[0].rfind("EOleException chyba : ", 0), 0u) << log[0];
        EXPECT_GT(log[0].size(), std::string("EOleException chyba : :=").size());
        EXPECT_EQ(log[0].substr(log[0].size() - 2), ":=");
        EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end() - 1), statement);
        EXPECT_EQ(log.back(), "");
        Rows stored = Target()->Query("SELECT id, nazev FROM material ORDER BY id");
        EXPECT_EQ(stored, (Rows{{V("1"), V("first")}, {V("3"), V("later")}}));
        EXPECT_EQ(form->ImportSummary.at(0).Read, 3);
        EXPECT_EQ(form->ImportSummary.at(0).Inserted, 2);
        EXPECT_EQ(form->ImportSummary.at(0).Rejected, 1);
    }
}

// A NULL in a column read as an integer: parameter mode inserts 0; literal mode leaves a
// bare "," that the server refuses, and the row is logged.
TEST_F(ImportRun, NullIntegerInBothModes) {
    const std::string source = MakeSource(V2AllTables() + "INSERT INTO material VALUES(7, NULL, 'k', 'n', '', 1, 1, '', '');");
    Import(source, true);
    EXPECT_EQ(Target()->Scalar("SELECT cislozakazky FROM material WHERE id = 7"), V("0"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});

    Import(source, false);
    EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM material"), V("0"));
    std::vector<std::string> log = LogLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[2], "7,");
    EXPECT_EQ(log[3], ",");
}

// Empty tables: the run ends normally with nothing copied and the progress back at 0.
TEST_F(ImportRun, EmptyTables) {
    Import(MakeSource(V2AllTables()), true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    auto target = Target();
    for (const char* table : {"material", "prematerial", "zakaznici", "users", "opravy"})
        EXPECT_EQ(target->Scalar(std::string("SELECT COUNT(*) FROM ") + table), V("0")) << table;
    EXPECT_EQ(form->pb1->value(), 0);
    ASSERT_EQ(form->ImportSummary.size(), 5u);
}

// Every message of the steps that check their own failure.
TEST_F(ImportRun, NoSourceFileChosen) {
    Import("xxxxxxxxxxxxxxxx");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Text), "Zdrojová databáze sqlite nenalezena");
    EXPECT_EQ(U(boxes[0].Caption), "Chyba.");
    EXPECT_EQ(boxes[0].Icon, mtError);
    EXPECT_EQ(boxes[0].Buttons, mbOK);
    EXPECT_EQ(Target("")->Query("SELECT name FROM sys.databases WHERE name = 'kvelmora'"), Rows{});
}

TEST_F(ImportRun, SourceThatCannotBeOpened) {
    std::string path = folder + "/stara.sqb";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("this is no SQLite database, just text that is long enough to hold a header\n", f);
    std::fclose(f);
    Import(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Text), "Nejde se připojit k databázi sqlitestara.sqb");
    EXPECT_EQ(U(boxes[0].Caption), "Chyba.");
    EXPECT_EQ(Target("")->Query("SELECT name FROM sys.databases WHERE name = 'kvelmora'"), Rows{});
}

TEST_F(ImportRun, ServerUnreachableOrWrongPassword) {
    const std::string source = MakeSource(V2AllTables());
    // A wrong password in the data-link file.
    TDataLink link = ReadDataLinkFile(A(folder + "/mssql.udl"));
    link.Set("Password", "wrong-password-1A");
    WriteDataLinkFile(A(folder + "/mssql.udl"), link);
    Import(source);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Nejde se připojit k databázi MSSQL"});
    EXPECT_EQ(U(boxes[0].Caption), "Chyba.");
    EXPECT_FALSE(form->ADOConnection1.Connected());
    // No server at all.
    boxes.clear();
    server->WriteUdl(folder);
    server->Kill();
    Import(source);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Nejde se připojit k databázi MSSQL"});
}

TEST_F(ImportRun, MissingSchemaScriptGivesTwoMessages) {
    std::remove((folder + "/schemams.sql").c_str());
    Import(MakeSource(V2AllTables()));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
        "Nenalezen definiční soubor databáze schemams.sql",
        "Databáze kvelmora na serveru neexistuje a nepovedlo se ji vytvořit automaticky."}));
    for (const TBox& box : boxes) EXPECT_EQ(U(box.Caption), "Chyba.");
}

// An existing target is dropped and created anew: a stale table vanishes, and two runs
// leave what one leaves.
TEST_F(ImportRun, ExistingTargetIsDroppedAndRecreated) {
    {
        auto raw = Target("");
        raw->Exec("CREATE DATABASE kvelmora");
        raw->Exec("USE kvelmora; CREATE TABLE stale (x int)");
    }
    const std::string source = MakeSource(V2AllTables() + WorkedExampleRow);
    Import(source);
    Import(source);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    auto target = Target();
    EXPECT_EQ(target->Query("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'stale'"), Rows{});
    EXPECT_EQ(target->Scalar("SELECT COUNT(*) FROM material"), V("1"));
}

// The empty-database command leaves the connection open in the target database; the run
// still drops it, because it reconnects and switches to master first.
TEST_F(ImportRun, DropsAfterTheConnectionWasLeftInTheTarget) {
    form->databazenaserverule->SetText("kvelmora");
    Click(&TForm1::prazdnadbbClick);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Databáze vytvořena."});
    ASSERT_TRUE(form->ADOConnection1.Connected());
    boxes.clear();
    Import(MakeSource(V2AllTables() + WorkedExampleRow));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM material"), V("1"));
}

// A target that another connection uses cannot be dropped: the default error report
// shows the server's message, and nothing is created or copied.
TEST_F(ImportRun, TargetInUseByAnotherConnection) {
    auto other = Target("");
    other->Exec("CREATE DATABASE kvelmora");
    other->Exec("USE kvelmora; CREATE TABLE marker (x int); INSERT INTO marker VALUES (1)");
    Import(MakeSource(V2AllTables() + WorkedExampleRow));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
    EXPECT_EQ(boxes[0].Icon, mtError);
    EXPECT_FALSE(boxes[0].Text.empty());
    EXPECT_EQ(other->Scalar("SELECT COUNT(*) FROM marker"), V("1"));
    EXPECT_EQ(other->Query("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'material'"), Rows{});
}

// Names holding "]" and "'" stay names: the database of exactly that name is made and
// filled, and the probes find its tables and columns.
TEST_F(ImportRun, NamesWithBracketAndQuoteStayNames) {
    const std::string name = "ko]pie'x";
    Import(MakeSource(V2AllTables() + WorkedExampleRow), true, name);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    auto raw = Target("");
    EXPECT_EQ(raw->Query("SELECT name FROM sys.databases WHERE name = 'ko]pie''x'"), (Rows{{V(name)}}));
    EXPECT_EQ(raw->Query("SELECT name FROM sys.databases WHERE name = 'ko'"), Rows{});
    EXPECT_EQ(Target(name)->Scalar("SELECT COUNT(*) FROM material"), V("1"));

    // The probes, on the product's own connection.
    form->pripojitnavyzadani();
    form->nastavitpracovnidb();
    EXPECT_TRUE(form->databazeexistuje(A(name)));
    EXPECT_FALSE(form->databazeexistuje("KO]PIE'X"));
    EXPECT_TRUE(form->tabulkaexistuje("material"));
    EXPECT_FALSE(form->tabulkaexistuje("x' OR '1'='1"));
    EXPECT_TRUE(form->poleexistuje("nazev", "material"));
    EXPECT_FALSE(form->poleexistuje("Nazev", "material"));
}

}  // namespace
