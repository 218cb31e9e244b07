// Closing the window while an import runs, through the real stack: the copy stops after
// its current row, the program's end closes the connection and so rolls back the
// interrupted table, and the tables copied before it stay committed.
#include <gtest/gtest.h>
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

TEST(CloseDuringImport, InterruptedTableRolledBackEarlierTablesKept) {
    StandinProcess server;
    std::string folder = MakeTempDir("window-close");
    server.WriteUdl(folder);
    std::string out;
    ASSERT_EQ(RunCapture("cp '" SOURCE_DIR "/resources/schemams.sql' '" + folder + "/'", out), 0) << out;
    // The sample file, with enough customers that the close lands inside their copy.
    std::string source = folder + "/stara.sqb";
    ASSERT_EQ(RunCapture("sqlite3 '" + source + "' < '" SOURCE_DIR "/resources/sample-v2.sql' && sqlite3 '" + source +
                             "' \"WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "INSERT INTO zakaznici (id, jmeno, obec) SELECT i, 'Zakaznik ' || i, 'Brno' FROM n\"",
                         out), 0) << out;

    auto form = std::make_unique<TForm1>();
    form->ProgramFolderOverride = folder + "/";
    BoxRecorder boxes;
    boxes.Attach(*form);
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    form->Label1->SetCaption(source);
    form->ASQLite3DB1.Database = source;

    // The operator closes the window once a few customers have been copied.
    QTimer closer;
    int closeRequests = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (form->sb1->currentMessage() == "import tabulky zakaznici" && form->Label2->Caption() != "" &&
            std::atoi(form->Label2->Caption().c_str()) >= 20 && closeRequests == 0) {
            ++closeRequests;
            form->close();
        }
    });
    closer.start(0);
    form->RunCommand([&] { form->importovatbClick(); });
    closer.stop();

    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(boxes.boxes.empty()) << AnsiToUtf8(boxes.boxes.front().text);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(form->ImportSummary.size(), 3u);                 // material, prematerial, zakaznici
    EXPECT_LT(form->ImportSummary[2].Inserted, 3002);
    form.reset();                                              // the program ends

    EXPECT_EQ(CountRows(server, "material"), 3);
    EXPECT_EQ(CountRows(server, "prematerial"), 3);
    EXPECT_EQ(CountRows(server, "zakaznici"), 0);
    EXPECT_EQ(CountRows(server, "users"), 0);
    EXPECT_EQ(CountRows(server, "opravy"), 0);
    RunCapture("rm -rf '" + folder + "'", out);
}

}  // namespace
#endif
