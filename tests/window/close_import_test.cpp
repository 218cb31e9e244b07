// Closing the window while an import runs, through the real stack: the copy stops after
// its current row, the program's end closes the connection and so rolls back the
// interrupted table, and the tables copied before it stay committed.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QTimer>
#include <QTest>
#include "WindowFixture.h"
#include "tests/support/StandinProcess.h"

#ifdef KVELMORA_HAS_TARGET
namespace {

/* The number of rows of a table in the target database. */
int CountRows(const StandinProcess& server, const char* table) {
    TADOConnection connection;
    connection.SetConnectionString(server.InitString("kvelmora"));
    connection.Open();
    TADOQuery query(&connection);
    query.SQL.Add(AnsiString("SELECT COUNT(*) FROM dbo.") + table);
    query.Open();
    return query.Fields(0).AsInteger();
}

// A program folder with mssql.udl for a fresh stand-in and the schema script, the sample
// file with 3000 more customers (so that the copy of zakaznici takes many rows), and the
// window with that file chosen.
class DuringImport : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("window-import");
        server.WriteUdl(folder);
        std::string out;
        ASSERT_EQ(RunCapture("cp '" SOURCE_DIR "/resources/schemams.sql' '" + folder + "/'", out), 0) << out;
        source = folder + "/stara.sqb";
        ASSERT_EQ(RunCapture("sqlite3 '" + source + "' < '" SOURCE_DIR "/resources/sample-v2.sql' && sqlite3 '" + source +
                                 "' \"WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 3009) "
                                 "INSERT INTO zakaznici (id, jmeno, obec) SELECT i, 'Zakaznik ' || i, 'Brno' FROM n\"",
                             out), 0) << out;
        form = std::make_unique<TForm1>();
        form->ProgramFolderOverride = folder + "/";
        boxes.Attach(*form);
        form->show();
        QTest::qWaitForWindowExposed(form.get());
        form->Label1->SetCaption(source);
        form->ASQLite3DB1.Database = source;
    }
    void TearDown() override {
        form.reset();
        std::string out;
        RunCapture("rm -rf '" + folder + "'", out);
    }
    // Runs `act` once, from the window's message handling, when the copy of zakaznici
    // has passed its 20th row; then runs the import as a click on "importovat" does.
    int ImportActingOnce(const std::function<void()>& act) {
        QTimer watcher;
        int acted = 0;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (acted == 0 && form->sb1->currentMessage() == "import tabulky zakaznici" &&
                std::atoi(form->Label2->Caption().c_str()) >= 20) {
                ++acted;
                act();
            }
        });
        watcher.start(0);
        form->RunCommand([this] { form->importovatbClick(); });
        return acted;
    }
    StandinProcess server;
    std::string folder, source;
    std::unique_ptr<TForm1> form;
    BoxRecorder boxes;
};

TEST_F(DuringImport, CloseRollsBackTheInterruptedTableAndKeepsTheEarlierOnes) {
    EXPECT_EQ(ImportActingOnce([this] { form->close(); }), 1);
    EXPECT_TRUE(boxes.boxes.empty()) << AnsiToUtf8(boxes.boxes.front().text);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(form->ImportSummary.size(), 3u);                 // material, prematerial, zakaznici
    EXPECT_LT(form->ImportSummary[2].Inserted, 3003);
    form.reset();                                              // the program ends

    EXPECT_EQ(CountRows(server, "material"), 3);
    EXPECT_EQ(CountRows(server, "prematerial"), 3);
    EXPECT_EQ(CountRows(server, "zakaznici"), 0);
    EXPECT_EQ(CountRows(server, "users"), 0);
    EXPECT_EQ(CountRows(server, "opravy"), 0);
}

// Clicks on the other commands while the import runs do nothing: no question, no
// message, no dialog, and the import copies every table to its end.
TEST_F(DuringImport, OtherCommandsDoNothing) {
    EXPECT_EQ(ImportActingOnce([this] {
        for (TBitBtn* other : {form->importovatb, form->prazdnadbb, form->filtryb, form->vybratsqlitedbb, form->nastavitsqlb})
            QTest::mouseClick(other, Qt::LeftButton);
    }), 1);
    EXPECT_TRUE(boxes.boxes.empty()) << AnsiToUtf8(boxes.boxes.front().text);
    EXPECT_TRUE(boxes.plain.empty());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(form->ImportSummary.size(), 5u);
    EXPECT_EQ(CountRows(server, "zakaznici"), 3003);
    EXPECT_EQ(CountRows(server, "opravy"), 2);
}

}  // namespace
#endif
