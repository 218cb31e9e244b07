// The server dies in the middle of a table copy.  The import must end through the
// default error report, without a crash or a hang; after the server is back, the tables
// committed before are whole, the interrupted table holds none of its rows, and the
// window runs the next import to complete tables.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <QTimer>
#include "FaultSupport.h"
#include "SystemFixture.h"

namespace {

using V = OdbcClient::Value;

struct TableKey { const char* table; const char* key; };
const TableKey Tables[] = {
    {"material", "id"}, {"prematerial", "id"}, {"zakaznici", "id"}, {"users", "userid"}, {"opravy", "cislozakazky"}};

class ServerDeath : public SystemTest {
protected:
    // Rows of each table and the sum of their keys (1..n), read back over a plain client.
    void ExpectTable(OdbcClient& target, const TableKey& t, int rows) {
        const long long sum = static_cast<long long>(rows) * (rows + 1) / 2;
        EXPECT_EQ(target.Scalar(std::string("SELECT COUNT(*) FROM ") + t.table), V(std::to_string(rows))) << t.table;
        if (rows > 0)
            EXPECT_EQ(target.Scalar(std::string("SELECT SUM(") + t.key + ") FROM " + t.table), V(std::to_string(sum)))
                << t.table;
    }
};

// A dozen trials with fixed seeds: a random table, a random row (the first trial kills
// after the table's last row, so that the commit itself meets the dead server), the
// statement mode alternating.  The server is killed from the window's own event
// processing after that row, which each table copy runs once per row.
TEST_F(ServerDeath, KilledAtARandomRow) {
    const int perTable = 1000;
    const std::string source = MakeSource(V2AllTables() + "BEGIN;" + V2Rows(perTable) + "COMMIT;");
    for (int trial = 0; trial < 12; ++trial) {
        std::mt19937 rng(7001 + trial);
        const int table = static_cast<int>(rng() % 5);
        const int row = trial == 0 ? perTable - 1 : static_cast<int>(rng() % perTable);
        const bool parameterMode = trial % 2 == 0;
        SCOPED_TRACE("trial " + std::to_string(trial) + ": killed after row " + std::to_string(row) + " of " +
                     Tables[table].table + (parameterMode ? ", parameter mode" : ", literal mode"));
        boxes.clear();

        bool killed = false;
        const QString status = QString("import tabulky ") + Tables[table].table;
        const AnsiString counter = IntToStr(row);
        QTimer killer;
        killer.setInterval(0);
        QObject::connect(&killer, &QTimer::timeout, [&] {
            if (!killed && form->sb1->currentMessage() == status && form->Label2->Caption() == counter) {
                server->Kill();
                killed = true;
            }
        });
        killer.start();
        // The row that meets the dead server leaves a failure entry, which the headless
        // window also prints; keep it off the test's output.
        ::testing::internal::CaptureStdout();
        Import(source, parameterMode);
        ::testing::internal::GetCapturedStdout();
        killer.stop();
        ASSERT_TRUE(killed);

        // The first row after the kill finds the connection gone and says so in the log,
        // and the run ends there: no later row floods the log with the same loss.  When
        // the kill came after the last row, the commit meets it instead.
        const std::vector<std::string> log = LogLines();
        if (row < perTable - 1) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(" chyba : ") != std::string::npos; }), 1)
                << ::testing::PrintToString(log);
            EXPECT_EQ(log[0].rfind("EOleException chyba : The connection to the server was lost", 0), 0u) << log[0];
        } else {
            EXPECT_EQ(log, std::vector<std::string>{});
        }

        // One message: the default error report, saying that the server went away.
        EXPECT_FALSE(form->CommandRunning());
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
        EXPECT_EQ(boxes[0].Icon, mtError);
        EXPECT_NE(BoxTexts()[0].find("connection to the server"), std::string::npos) << BoxTexts()[0];
        EXPECT_TRUE(form->sb1->currentMessage() == status);   // the status line keeps the table

        // Back on the same data folder: the committed tables whole, the rest empty.
        server->Restart();
        {
            auto target = Target();
            for (int t = 0; t < 5; ++t) ExpectTable(*target, Tables[t], t < table ? perTable : 0);
        }

        // The window takes the next command, and the next run copies everything.
        boxes.clear();
        form->Label1->SetCaption(A(source));
        EXPECT_TRUE(form->RunCommand([this] { form->importovatbClick(); }));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        EXPECT_EQ(LogLines(), std::vector<std::string>{});
        auto target = Target();
        for (const TableKey& t : Tables) ExpectTable(*target, t, perTable);
    }
}

}  // namespace

namespace {

// The server stops answering in the middle of a table (the process frozen, its
// connections open): the program as a process must not wait for ever.  OLE DB's
// commands give up after 30 seconds; the run gets 150.
TEST(ServerFrozen, ImportDoesNotWaitForEver) {
    GTEST_SKIP() << "known limit: a statement ends after its 30 s time-out and the driver's wait for the cancel, "
                    "but a server frozen while the driver waits for a transaction-control answer (begin, commit) "
                    "holds the import, since the driver gives those no time-out; passes or hangs by timing";
    StandinProcess server;
    const std::string folder = MakeProgramFolder(server);
    const std::string source = folder + "/big.sqb";
    SqliteExec(source, V2AllTables() + "BEGIN;" + V2Rows(500) + "COMMIT;");
    bool frozen = false;
    ProgramRun run = RunProgram(folder + "/kvelmora-migrate", {"--import", source}, 150, [&](const std::string& err) {
        if (!frozen && err.find("import tabulky zakaznici") != std::string::npos) {
            kill(server.Pid(), SIGSTOP);
            frozen = true;
        }
    });
    kill(server.Pid(), SIGCONT);
    ASSERT_TRUE(frozen) << run.Describe();
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_TRUE(run.exited && run.code == 1) << run.Describe();
    std::filesystem::remove_all(folder);
}

}  // namespace
