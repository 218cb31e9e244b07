// The five table copies through the real stack: every table in both statement modes read
// back from the target, the masked password in the log, the pico flag, the dates, a
// source whose columns stand in another order, and a date that stops the run.
#include "SystemFixture.h"
#include <QTimer>

namespace {

using Rows = std::vector<OdbcClient::Row>;
using Row = OdbcClient::Row;
using V = OdbcClient::Value;
const V Null = std::nullopt;

class TableCopies : public SystemTest {
protected:
    // One row or two per table: Czech text in cp1250, quotes, outer blanks, NULLs,
    // fractional amounts and dates in several stored forms.
    std::string FiveTables() {
        return V2AllTables() +
               "INSERT INTO material VALUES(1, 100, 'M-1', " + T("Šroubovák křížový") + ", ' S1 ', 12.5, 1.5, NULL, 'x');" +
               "INSERT INTO prematerial VALUES(1, 'P-1', " + T("Čistič") + ", 0.75, ' u1 ', NULL);" +
               "INSERT INTO zakaznici VALUES(1, " + T("Řeřicha s.r.o.") + ", ' Jan \"Honza\" ', NULL, '604', 'sk', 'a@b.cz', "
               "'1', 'www', " + T("Dlouhá 1") + ", " + T("Plzeň") + ", '301 00', '1', '2', '1', " + T("Stálý zákazník") +
               ", NULL, '', 'z');" +
               "INSERT INTO users VALUES(1, 'admin', " + T(" tajné'heslo") + ", 2, '2009-11-02 08:15:00', NULL, 'u2');" +
               "INSERT INTO users VALUES(2, 'anna', 'pw', 'x', NULL, '', '');" +
               OpravyInsert(1001, {{1, "'2010-03-15 14:30:05.250'"}, {2, "'2010-03-15'"}, {3, "'2010/03/15 08:00'"},
                                   {4, "NULL"}, {5, "''"}, {14, T(" Jiří \"J\" ")}, {20, "1500.5"}, {24, "'15-03-2010'"},
                                   {27, "1800.25"}, {33, "250.75"}, {35, "'  '"}, {25, T("přijato\r\nhotovo")}});
    }
};

TEST_F(TableCopies, AllFiveTablesInBothModes) {
    const std::string source = MakeSource(FiveTables());
    for (bool parameterMode : {true, false}) {
        SCOPED_TRACE(parameterMode ? "parameter mode" : "literal mode");
        boxes.clear();
        Import(source, parameterMode);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
        EXPECT_EQ(LogLines(), std::vector<std::string>{});
        auto t = Target();
        const bool p = parameterMode;

        EXPECT_EQ(t->Query("SELECT id, cislozakazky, kod, nazev, seriovecislo, cena, pocet, udaj1, udaj2 FROM material"),
                  (Rows{{V("1"), V("100"), V("M-1"), V("Šroubovák křížový"), V(p ? " S1 " : "S1"), V("12.5"), V("1.5"), V(""), V("x")}}));
        EXPECT_EQ(t->Query("SELECT id, kod, nazev, cena, udaj1, udaj2 FROM prematerial"),
                  (Rows{{V("1"), V("P-1"), V("Čistič"), V("0.75"), V(p ? " u1 " : "u1"), V("")}}));
        EXPECT_EQ(t->Query("SELECT id, nazevfirmy, jmeno, telefon, obec, pico, poznamka, udaj1, udaj3 FROM zakaznici"),
                  (Rows{{V("1"), V("Řeřicha s.r.o."), V(p ? " Jan \"Honza\" " : "Jan Honza"), V(""), V("Plzeň"), V("1"),
                         V("Stálý zákazník"), V(""), V("z")}}));
        EXPECT_EQ(t->Query("SELECT userid, uzivatel, heslo, typ, pridan, udaj1, udaj2 FROM users ORDER BY userid"),
                  (Rows{{V("1"), V("admin"), V(p ? " tajné'heslo" : "tajnéheslo"), V("2"), V("2009-11-02 08:15:00.000"), V(""), V("u2")},
                        // A NULL date stays NULL in parameter mode; literal mode sends ''.
                        {V("2"), V("anna"), V("pw"), V("x"), p ? Null : V("1900-01-01 00:00:00.000"), V(""), V("")}}));
        Rows opravy = t->Query(
            "SELECT cislozakazky, datumprijeti, datumovereni, datumodeslani, datumprijetizpet, datumzhotoveni, zakaznikjmeno, "
            "cenaprace, predatumzhotoveni, precena, naklady, datumprodeje, log FROM opravy");
        ASSERT_EQ(opravy.size(), 1u);
        EXPECT_EQ(opravy[0], (Row{V("1001"),
                                  V(p ? "2010-03-15 14:30:05.250" : "2010-03-15 14:30:05.000"),   // no milliseconds in text
                                  V("2010-03-15 00:00:00.000"),
                                  V("2010-03-15 08:00:00.000"),                                     // separators not examined
                                  V(p ? "1899-12-30 00:00:00.000" : "1900-01-01 00:00:00.000"),    // NULL: zero date-time / ''
                                  V("1899-12-30 00:00:00.000"),                                     // empty text: zero date-time
                                  V(p ? " Jiří \"J\" " : "Jiří J"),
                                  V("1500.5"),
                                  V("2010-03-15 00:00:00.000"),                                     // date column, dd-mm-yyyy
                                  V("1800.25"),
                                  V("250.75"),                                                      // fractional costs kept
                                  V("1900-01-01 00:00:00.000"),                                     // blank date column
                                  V("přijato\r\nhotovo")}));
    }
}

// A users row refused in literal mode shows '***', in place of the password's line; the
// password appears nowhere in the log.  In parameter mode the statement holds no values.
TEST_F(TableCopies, RefusedUserHidesThePassword) {
    const std::string source = MakeSource(V2AllTables() + "INSERT INTO users VALUES(NULL, 'eva', 'Secret-77', '1', NULL, 'a', 'b');");
    Import(source, false);
    const std::vector<std::string> expected = {
        "insert into users (userid,uzivatel,heslo,typ,pridan,udaj1,udaj2) values(",
        ",", "'eva',", "'***',", "'1',", "'',", "'a',", "'b');", ""};
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), expected.size() + 1);
    EXPECT_EQ(log[0].rfind("EOleException chyba : ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), expected);
    for (const std::string& line : log) EXPECT_EQ(line.find("Secret-77"), std::string::npos);
    // What the server received was the real statement: the query still holds it.
    EXPECT_EQ(form->adoquery1pom.SQL[3], "'Secret-77',");

    // Parameter mode: a duplicate key refused; the log shows the one-line statement.
    const std::string twice = MakeSource(V2AllTables() + "INSERT INTO users VALUES(4, 'eva', 'Secret-77', '1', NULL, 'a', 'b');"
                                                         "INSERT INTO users VALUES(4, 'eva', 'Secret-77', '1', NULL, 'a', 'b');");
    Import(twice, true);
    EXPECT_EQ(LogLines().size(), 3u);
    EXPECT_EQ(LogLines().at(1), "insert into users (userid,uzivatel,heslo,typ,pridan,udaj1,udaj2) "
                                "values(:useridp,:uzivatelp,:heslop,:typp,:pridanp,:udaj1p,:udaj2p)");
}

// The pico flag: only an empty text or a bare 0 gives 0, in both modes, read by position.
TEST_F(TableCopies, PicoFlag) {
    struct Case { const char* stored; const char* flag; };
    const Case cases[] = {
        {"'1'", "1"}, {"'0'", "0"}, {"''", "0"}, {"NULL", "0"}, {"' 0 '", "0"}, {"'   '", "0"}, {"0", "0"},
        {"'00'", "1"}, {"'0.0'", "1"}, {"'-1'", "1"}, {"'2'", "1"}, {"'ano'", "1"},
    };
    std::string sql = V2AllTables();
    int id = 0;
    for (const Case& c : cases)
        sql += "INSERT INTO zakaznici VALUES(" + std::to_string(++id) +
               ", 'f', 'j', 't', 'm', 's', 'e', 'i', 'w', 'u', 'o', 'p', 'c', 'd', " + c.stored + ", 'n', '1', '2', '3');";
    const std::string source = MakeSource(sql);
    for (bool parameterMode : {true, false}) {
        Import(source, parameterMode);
        Rows rows = Target()->Query("SELECT pico FROM zakaznici ORDER BY id");
        ASSERT_EQ(rows.size(), std::size(cases));
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][0], V(cases[i].flag)) << cases[i].stored << (parameterMode ? " (parameter mode)" : " (literal mode)");
    }
}

// A date column holding a date with a time cannot be read: the run ends when opravy is
// opened, the four tables before stay committed, and nothing of opravy is sent.
TEST_F(TableCopies, UnreadableDateStopsTheRunAtOpravy) {
    Import(MakeSource(V2AllTables() + "INSERT INTO material VALUES(1, 1, 'k', 'n', '', 1, 1, '', '');"
                                      "INSERT INTO prematerial VALUES(1, 'k', 'n', 1, '', '');"
                                      "INSERT INTO users VALUES(1, 'u', 'h', 't', NULL, '', '');" +
                      OpravyInsert(1, {{24, "'2010-03-15 10:00'"}})));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Text), "'2010-03-15 10:00' is not a valid date.");
    EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
    auto t = Target();
    EXPECT_EQ(t->Scalar("SELECT COUNT(*) FROM material"), V("1"));
    EXPECT_EQ(t->Scalar("SELECT COUNT(*) FROM prematerial"), V("1"));
    EXPECT_EQ(t->Scalar("SELECT COUNT(*) FROM users"), V("1"));
    EXPECT_EQ(t->Scalar("SELECT COUNT(*) FROM opravy"), V("0"));
    EXPECT_FALSE(form->ADOConnection1.InTransaction());
}

// Parameter mode reads by name, so a source whose columns stand in another order copies
// right; literal mode would take them by position.
TEST_F(TableCopies, ColumnsInAnotherOrderInParameterMode) {
    Import(MakeSource("CREATE TABLE material (udaj2 varchar(255), udaj1 varchar(255), pocet float, cena float, "
                      "seriovecislo varchar(100), nazev varchar(255), kod varchar(50), cislozakazky integer, id integer);"
                      "INSERT INTO material VALUES('u2', 'u1', 3, 2.5, 'sn', 'name', 'code', 55, 9);" +
                      std::string(V2Prematerial) + V2Zakaznici + V2Users + V2Opravy),
           true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Target()->Query("SELECT id, cislozakazky, kod, nazev, seriovecislo, cena, pocet, udaj1, udaj2 FROM material"),
              (Rows{{V("9"), V("55"), V("code"), V("name"), V("sn"), V("2.5"), V("3"), V("u1"), V("u2")}}));
}

// A source that lacks one of the five tables: the tables before it are copied and
// committed, and the run stops there through the default error report.
TEST_F(TableCopies, MissingSourceTable) {
    Import(MakeSource(std::string(V2Material) + V2Prematerial + "INSERT INTO material VALUES(1, 1, 'k', 'n', '', 1, 1, '', '');"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
    EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM material"), V("1"));
}

// A number column declared with a text type: a stored number (in the regional format,
// here with a decimal comma) goes in as its number text; any other text ends the run in
// either mode, never reaching a statement.
TEST_F(TableCopies, NumberColumnDeclaredAsText) {
    const std::string table =
        "CREATE TABLE material (id varchar(10), cislozakazky integer, kod varchar(50), nazev varchar(255), "
        "seriovecislo varchar(100), cena varchar(20), pocet float, udaj1 varchar(255), udaj2 varchar(255));";
    const std::string rest = std::string(V2Prematerial) + V2Zakaznici + V2Users + V2Opravy;
    const std::string good = MakeSource(table + rest + "INSERT INTO material VALUES('12', 1, 'k', 'n', '', '0,5', 1, '', '');");
    const std::string bad = MakeSource(table + rest + "INSERT INTO material VALUES('x1', 1, 'k', 'n', '', '1', 1, '', '');");
    for (bool parameterMode : {true, false}) {
        SCOPED_TRACE(parameterMode ? "parameter mode" : "literal mode");
        boxes.clear();
        Import(good, parameterMode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        EXPECT_EQ(Target()->Query("SELECT id, cena FROM material"), (Rows{{V("12"), V("0.5")}}));
        Import(bad, parameterMode);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
        EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM material"), V("0"));
        EXPECT_EQ(LogLines(), std::vector<std::string>{});
    }
}

// The pico flag comes from position 14 whatever the column there is called: a source
// whose flag column has another name still copies in parameter mode.
TEST_F(TableCopies, PicoTakenByPositionNotByName) {
    std::string zakaznici = V2Zakaznici;
    zakaznici.replace(zakaznici.find("pico varchar(10)"), 4, "priznak");
    Import(MakeSource(std::string(V2Material) + V2Prematerial + zakaznici + V2Users + V2Opravy +
                      "INSERT INTO zakaznici VALUES(1, 'f', 'j', 't', 'm', 's', 'e', 'i', 'w', 'u', 'o', 'p', 'c', 'd', 'ano', "
                      "'n', '1', '2', '3');"),
           true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Target()->Query("SELECT id, pico, poznamka FROM zakaznici"), (Rows{{V("1"), V("1"), V("n")}}));
}

// Unchecking the mode while a table is copied switches from the next row on: the window
// handles its events after every row, and the box is read anew for every row.
TEST_F(TableCopies, ModeSwitchedBetweenTwoRows) {
    std::string sql = V2AllTables();
    for (int id = 1; id <= 3; ++id)
        sql += "INSERT INTO material VALUES(" + std::to_string(id) + ", 1, ' k ', 'n', '', 1, 1, '', '');";
    const std::string source = MakeSource(sql);
    // After the first row of material the row counter shows 0: untick the box then.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [this, &watcher] {
        if (form->CommandRunning() && form->Label2->Caption() == "0") {
            form->parametrychb->SetChecked(false);
            watcher.stop();
        }
    });
    watcher.start(0);
    Import(source, true);
    EXPECT_EQ(Target()->Query("SELECT kod FROM material ORDER BY id"), (Rows{{V(" k ")}, {V("k")}, {V("k")}}));
}

}  // namespace
