// The mssql-standin executable with its real engine, through tsql and through ODBC.
#include "OdbcClient.h"
#include "RawClient.h"
#include "tests/support/StandinProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::string Tsql(const StandinProcess& s, const std::string& password, const std::string& input, int* status = nullptr) {
    std::string inputFile = MakeTempDir("tsql") + "/in.sql";
    std::ofstream(inputFile) << input;
    std::string out;
    int rc = RunCapture("tsql -H 127.0.0.1 -p " + std::to_string(s.Port()) + " -U " + s.User() + " -P '" + password +
                            "' < '" + inputFile + "'",
                        out);
    if (status) *status = rc;
    return out;
}

// The options are checked before anything listens; each refusal says what is missing.
TEST(StandinExecutable, RefusesToStartWithoutALogin) {
    std::string dir = MakeTempDir("standin-args");
    std::ofstream(dir + "/empty") << "\n";
    std::ofstream(dir + "/pw") << "Secret-1\n";
    struct Case { const char* args; const char* says; };
    const Case cases[] = {
        {"--port 0 --password-file PW", "--user and --password-file are required"},
        {"--port 0 --user sa", "--user and --password-file are required"},
        {"--port 0 --user sa --password-file DIR/missing", "cannot read the password file"},
        {"--port 0 --user sa --password-file DIR/empty", "a password is required"},
        {"--user sa --password-file PW", "--port is required"},
        {"--port 0 --user sa --password-file PW --collation Klingon_CI_AS", "unknown collation"},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        for (auto [from, to] : {std::pair<std::string, std::string>{"PW", dir + "/pw"}, {"DIR", dir}}) {
            size_t at = args.find(from);
            if (at != std::string::npos) args.replace(at, from.size(), to);
        }
        std::string out;
        int status = RunCapture(std::string(STANDIN_PATH) + " " + args, out);
        EXPECT_NE(status, 0) << c.args;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
        EXPECT_EQ(out.find("listening"), std::string::npos) << c.args;
    }
}

TEST(StandinExecutable, TsqlLogsInOnlyWithTheRightPassword) {
    StandinProcess standin(true);
    int status = -1;
    std::string out = Tsql(standin, standin.Password(), "quit\n", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Login failed"), std::string::npos) << out;

    out = Tsql(standin, standin.Password() + "x", "quit\n", &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("Msg 18456 (severity 14, state 1)"), std::string::npos) << out;
    EXPECT_NE(out.find("Login failed for user 'sa'."), std::string::npos) << out;
}

// SIGTERM with a session open: the process ends at once and cleanly.
TEST(StandinExecutable, StopsOnSigtermWithConnectionsOpen) {
    StandinProcess standin(true);
    OdbcClient client;
    ASSERT_TRUE(client.Connect(standin.OdbcConnectionString())) << client.Error();
    RawClient idle(standin.Port());   // a connection that never logs in
    auto start = std::chrono::steady_clock::now();
    kill(standin.Pid(), SIGTERM);
    // Waits for the exit without reaping it (WNOWAIT), so the launcher still owns the pid.
    siginfo_t info{};
    bool exited = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        info.si_pid = 0;
        if (waitid(P_PID, id_t(standin.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == standin.Pid()) {
            exited = true;
            break;
        }
        usleep(10000);
    }
    ASSERT_TRUE(exited) << "still running 5 s after SIGTERM";
    EXPECT_EQ(info.si_code, CLD_EXITED);
    EXPECT_EQ(info.si_status, 0);
}

// ---- Through the engine ------------------------------------------------------------

class StandinSql : public ::testing::Test {
protected:
    void SetUp() override {
        standin_ = std::make_unique<StandinProcess>();
        ASSERT_TRUE(Connect(client_)) << client_.Error();
        ASSERT_TRUE(client_.Exec("CREATE DATABASE [proto]")) << client_.Error();
        ASSERT_TRUE(client_.Exec("USE [proto]")) << client_.Error();
    }
    bool Connect(OdbcClient& c, const std::string& db = "") { return c.Connect(standin_->OdbcConnectionString(db)); }
    std::unique_ptr<StandinProcess> standin_;
    OdbcClient client_;
};

TEST_F(StandinSql, UnknownDatabaseAtLoginIsRefused) {
    OdbcClient other;
    EXPECT_FALSE(Connect(other, "nosuchdb"));
    EXPECT_TRUE(Contains(other.Natives(), 4060)) << other.Error();
    EXPECT_TRUE(Contains(other.Natives(), 18456)) << other.Error();
    EXPECT_NE(other.Error().find("Cannot open database \"nosuchdb\" requested by the login. The login failed."), std::string::npos)
        << other.Error();
    OdbcClient proto;
    EXPECT_TRUE(Connect(proto, "proto")) << proto.Error();
}

TEST_F(StandinSql, StoredValuesComeBackWithTheirTypes) {
    ASSERT_TRUE(client_.Exec("CREATE TABLE [dbo].[t] ([id] [int] NOT NULL, [f] [float] NULL, [dt] [datetime] NULL, "
                             "[nv] [nvarchar](50) NULL, [nmax] [nvarchar](max) NULL, [b] [bit] NULL, [m] [money] NULL, "
                             "[d] [decimal](10, 3) NULL, [v] [varchar](40) NULL)")) << client_.Error();
    ASSERT_TRUE(client_.Exec("INSERT INTO t (id, f, dt, nv, nmax, b, m, d, v) VALUES (1, 2.5, '2010-03-15 14:30:05', "
                             "N'Příliš žluťoučký kůň', N'" + std::string(5000, 'x') + "', 1, 12345.6789, -1234.567, 'úpěl ďábelské ódy')"))
        << client_.Error();
    ASSERT_TRUE(client_.Exec("INSERT INTO t (id) VALUES (2)")) << client_.Error();
    Rows rows = client_.Query("SELECT id, f, dt, nv, nmax, b, m, d, v FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2u) << client_.Error();
    std::vector<Cell> expected = {"1", "2.5", "2010-03-15 14:30:05.000", "Příliš žluťoučký kůň", std::string(5000, 'x'), "1",
                                  "12345.6789", "-1234.567", "úpěl ďábelské ódy"};
    EXPECT_EQ(rows[0], expected);
    for (size_t c = 1; c < rows[1].size(); ++c) EXPECT_FALSE(rows[1][c].has_value()) << c;
}

// The four parameter kinds the migration binds (integer, varchar, double, date-time) and a
// NULL, inserted through sp_executesql and read back.
TEST_F(StandinSql, ParameterisedInsertStoresEachType) {
    ASSERT_TRUE(client_.Exec("CREATE TABLE t (id int NOT NULL, v varchar(60) NULL, f float NULL, dt datetime NULL, n int NULL)"))
        << client_.Error();
    SQLHSTMT stmt = client_.Statement();
    int32_t id = 7, nullInt = 0;
    std::string text = "Příliš žluťoučký kůň úpěl";
    double f = 12.5;
    SQL_TIMESTAMP_STRUCT ts{2010, 3, 15, 14, 30, 5, 0};
    SQLLEN idInd = 0, textInd = SQLLEN(text.size()), fInd = 0, tsInd = 0, nullInd = SQL_NULL_DATA;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idInd);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 60, 0, text.data(), SQLLEN(text.size()), &textInd);
    SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &f, 0, &fInd);
    SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &ts, 0, &tsInd);
    SQLBindParameter(stmt, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &nullInt, 0, &nullInd);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"INSERT INTO t (id, v, f, dt, n) VALUES (?, ?, ?, ?, ?)", SQL_NTS);
    ASSERT_TRUE(SQL_SUCCEEDED(rc)) << (client_.Fail(SQL_HANDLE_STMT, stmt), client_.Error());
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    Rows rows = client_.Query("SELECT id, v, f, dt, n FROM t");
    ASSERT_EQ(rows.size(), 1u) << client_.Error();
    std::vector<Cell> expected = {"7", text, "12.5", "2010-03-15 14:30:05.000", std::nullopt};
    EXPECT_EQ(rows[0], expected);
}

// Autocommit off and SQLEndTran; a disconnect rolls back; another session never sees
// rows that are not committed.
TEST_F(StandinSql, TransactionsCommitRollBackAndStayPrivate) {
    ASSERT_TRUE(client_.Exec("CREATE TABLE t (id int NOT NULL)")) << client_.Error();
    auto count = [&](OdbcClient& c) {
        Rows r = c.Query("SELECT COUNT(*) FROM t");
        return r.empty() ? std::string("error: ") + c.Error() : r[0][0].value_or("NULL");
    };
    OdbcClient other;
    ASSERT_TRUE(Connect(other, "proto")) << other.Error();

    ASSERT_TRUE(client_.SetAutocommit(false));
    ASSERT_TRUE(client_.Exec("INSERT INTO t (id) VALUES (1)")) << client_.Error();
    EXPECT_EQ(count(client_), "1");
    EXPECT_EQ(count(other), "0") << "an uncommitted row is visible to another session";
    ASSERT_TRUE(client_.EndTransaction(false)) << client_.Error();
    EXPECT_EQ(count(client_), "0");

    ASSERT_TRUE(client_.Exec("INSERT INTO t (id) VALUES (2)")) << client_.Error();
    ASSERT_TRUE(client_.EndTransaction(true)) << client_.Error();
    EXPECT_EQ(count(other), "1");

    {
        OdbcClient leaving;
        ASSERT_TRUE(Connect(leaving, "proto")) << leaving.Error();
        ASSERT_TRUE(leaving.SetAutocommit(false));
        ASSERT_TRUE(leaving.Exec("INSERT INTO t (id) VALUES (3)")) << leaving.Error();
    }   // disconnects with the transaction open
    for (int wait = 0; wait < 50 && count(other) != "1"; ++wait) usleep(20000);
    EXPECT_EQ(count(other), "1") << "the row of a session that disconnected was kept";
}

}  // namespace

namespace {

// A batch of several statements: each statement's end (count, error) reaches the client
// in order, and an error in the middle does not stop the statements after it.
TEST_F(StandinSql, BatchResultsArriveStatementByStatement) {
    ASSERT_TRUE(client_.Exec("CREATE TABLE t (id int NOT NULL PRIMARY KEY)")) << client_.Error();
    SQLHSTMT stmt = client_.Statement();
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"INSERT INTO t (id) VALUES (1); INSERT INTO t (id) VALUES (1); "
                                                 "INSERT INTO t (id) VALUES (2); SELECT COUNT(*) FROM t; SELECT MAX(id) FROM t",
                                 SQL_NTS);
    std::vector<std::string> seen;   // per result: "count N", "error N", or the rows
    for (;;) {
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            client_.Fail(SQL_HANDLE_STMT, stmt);
            seen.push_back("error " + std::to_string(client_.Natives().empty() ? 0 : client_.Natives()[0]));
        } else {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(stmt, &columns);
            if (columns == 0) {
                SQLLEN count = -1;
                SQLRowCount(stmt, &count);
                seen.push_back("count " + std::to_string(count));
            } else {
                Rows rows = client_.Fetch(stmt);
                seen.push_back("rows " + (rows.empty() ? std::string("none") : rows[0][0].value_or("NULL")));
            }
        }
        rc = SQLMoreResults(stmt);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    std::vector<std::string> expected = {"count 1", "error 2627", "count 1", "rows 2", "rows 2"};
    EXPECT_EQ(seen, expected);
}

// tsql shows a query's Czech text as sent, through the server's code page for varchar.
TEST_F(StandinSql, TsqlRunsQueries) {
    std::string out = Tsql(*standin_, standin_->Password(),
                           "SELECT N'Příliš žluťoučký kůň' AS n, CAST(N'úpěl ďábelské ódy' AS varchar(40)) AS v, 6 * 7 AS x\ngo\nquit\n");
    EXPECT_NE(out.find("Příliš žluťoučký kůň"), std::string::npos) << out;
    EXPECT_NE(out.find("úpěl ďábelské ódy"), std::string::npos) << out;
    EXPECT_NE(out.find("42"), std::string::npos) << out;
}

}  // namespace

namespace {

// Database and transaction changes made by statements reach the driver as ENVCHANGE: it
// reports the current database, and a transaction begun in SQL can be ended in SQL.
TEST_F(StandinSql, StatementsChangeTheSessionAsTheDriverSeesIt) {
    char name[64] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(client_.Dbc(), SQL_DATABASE_NAME, name, sizeof name, &length);
    EXPECT_STREQ(name, "proto");
    ASSERT_TRUE(client_.Exec("USE master")) << client_.Error();
    SQLGetInfo(client_.Dbc(), SQL_DATABASE_NAME, name, sizeof name, &length);
    EXPECT_STREQ(name, "master");
    ASSERT_TRUE(client_.Exec("USE [proto]")) << client_.Error();

    ASSERT_TRUE(client_.Exec("CREATE TABLE t (id int NOT NULL)")) << client_.Error();
    ASSERT_TRUE(client_.Exec("BEGIN TRANSACTION")) << client_.Error();
    ASSERT_TRUE(client_.Exec("INSERT INTO t (id) VALUES (1)")) << client_.Error();
    EXPECT_EQ(client_.Query("SELECT @@TRANCOUNT").at(0).at(0), "1");
    ASSERT_TRUE(client_.Exec("ROLLBACK")) << client_.Error();
    EXPECT_EQ(client_.Query("SELECT COUNT(*) FROM t").at(0).at(0), "0");
    EXPECT_EQ(client_.Query("SELECT @@TRANCOUNT").at(0).at(0), "0");
}

}  // namespace
