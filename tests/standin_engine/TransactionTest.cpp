// Transactions, savepoint-per-statement atomicity, and several sessions on one engine.
#include "EngineTestSupport.h"

namespace standin::test {

template <class T> std::vector<T> All(const std::vector<Event>& events) {
    std::vector<T> out;
    for (auto& e : events)
        if (auto* x = std::get_if<T>(&e)) out.push_back(*x);
    return out;
}

class Transactions : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE t (id int NOT NULL PRIMARY KEY, v int NULL)");
    }
};

TEST_F(Transactions, BeginCommitRollbackAnswerWithEnvChanges) {
    auto events = c.Ok("BEGIN TRANSACTION");
    auto env = All<EnvChange>(events);
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].kind, EnvChange::BeginTransaction);
    EXPECT_NE(env[0].transactionId, 0u);
    EXPECT_EQ(c.session->TransactionId(), env[0].transactionId);
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 1);
    c.Ok("BEGIN TRAN");   // nested: only the count grows
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 2);
    EXPECT_TRUE(All<EnvChange>(c.Ok("COMMIT")).empty());
    events = c.Ok("COMMIT TRANSACTION");
    env = All<EnvChange>(events);
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].kind, EnvChange::CommitTransaction);
    EXPECT_EQ(c.session->TransactionId(), 0u);
    c.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1)");
    env = All<EnvChange>(c.Ok("ROLLBACK"));
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].kind, EnvChange::RollbackTransaction);
    EXPECT_EQ(c.Count("t"), 0);
}

TEST_F(Transactions, CommitOrRollbackWithoutBegin) {
    Message m = c.FirstError("COMMIT");
    EXPECT_EQ(m.number, 3902);
    EXPECT_EQ(m.text, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    m = c.FirstError("ROLLBACK TRANSACTION");
    EXPECT_EQ(m.number, 3903);
    EXPECT_EQ(m.text, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
}

// XACT_ABORT is off: a failing statement is undone alone and the transaction stays open.
TEST_F(Transactions, ErrorsLeaveTheTransactionOpen) {
    c.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1)");
    EXPECT_EQ(c.ErrorOf("INSERT INTO t (id) VALUES (2), (1)"), 2627);   // the whole statement is undone
    EXPECT_EQ(c.ErrorOf("INSERT INTO t (id) VALUES ('x')"), 245);       // batch-aborting, still not the transaction
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 1);
    EXPECT_EQ(c.Count("t"), 1);
    c.Ok("INSERT INTO t (id) VALUES (3) COMMIT");
    EXPECT_EQ(c.Count("t"), 2);
}

TEST_F(Transactions, TransactionManagerRequests) {
    auto events = c.session->BeginTransaction();
    ASSERT_EQ(All<EnvChange>(events).size(), 1u);
    EXPECT_NE(c.session->TransactionId(), 0u);
    c.Ok("INSERT INTO t (id) VALUES (1)");
    events = c.session->RollbackTransaction();
    EXPECT_EQ(All<EnvChange>(events).at(0).kind, EnvChange::RollbackTransaction);
    EXPECT_EQ(c.Count("t"), 0);
    c.session->BeginTransaction();
    c.Ok("INSERT INTO t (id) VALUES (2)");
    events = c.session->CommitTransaction();
    EXPECT_EQ(All<EnvChange>(events).at(0).kind, EnvChange::CommitTransaction);
    EXPECT_EQ(c.Count("t"), 1);
}

TEST_F(Transactions, ImplicitTransactions) {
    c.Ok("SET IMPLICIT_TRANSACTIONS ON");
    c.Ok("INSERT INTO t (id) VALUES (1)");
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 1);
    c.Ok("ROLLBACK");
    EXPECT_EQ(c.Count("t"), 0);
    c.Ok("ROLLBACK SET IMPLICIT_TRANSACTIONS OFF");
}

TEST_F(Transactions, SavepointsByName) {
    c.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1) SAVE TRAN s1 INSERT INTO t (id) VALUES (2)");
    c.Ok("ROLLBACK TRAN s1");
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 1);
    c.Ok("COMMIT");
    EXPECT_EQ(c.Count("t"), 1);
}

TEST_F(Transactions, OtherSessionsSeeOnlyCommittedRows) {
    Client other = Connect(*engine, "shop");
    c.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1)");
    EXPECT_EQ(other.Count("t"), 0);
    c.Ok("COMMIT");
    EXPECT_EQ(other.Count("t"), 1);
}

TEST_F(Transactions, ClosingRollsBack) {
    Client other = Connect(*engine, "shop");
    other.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1)");
    other.session->Close();
    EXPECT_EQ(c.Count("t"), 0);
    // Its locks are gone too: this session can write.
    c.Ok("INSERT INTO t (id) VALUES (1)");
}

// A writer waits for another session's transaction instead of failing at once.
TEST_F(Transactions, WriterWaitsForTheOtherTransaction) {
    Client other = Connect(*engine, "shop");
    other.Ok("BEGIN TRAN INSERT INTO t (id) VALUES (1)");
    std::thread committer([&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.Ok("COMMIT");
    });
    c.Ok("INSERT INTO t (id) VALUES (2)");
    committer.join();
    EXPECT_EQ(c.Count("t"), 2);
}

// Under READ COMMITTED a transaction that has only read holds no lock that stops a writer.
TEST_F(Transactions, ReadingTransactionDoesNotBlockWriters) {
    Client other = Connect(*engine, "shop");
    other.Ok("BEGIN TRAN SELECT COUNT(*) FROM t");
    auto start = std::chrono::steady_clock::now();
    c.Ok("INSERT INTO t (id) VALUES (1)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(other.Count("t"), 1);   // committed rows become visible inside its transaction
    other.Ok("COMMIT");
}

class Databases : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = MemoryEngine();
    Client c = Connect(*engine);
};

TEST_F(Databases, UseChangesContext) {
    c.Ok("CREATE DATABASE [Kvelmora]");
    auto events = c.Ok("USE [kvelmora]");
    auto env = All<EnvChange>(events);
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].kind, EnvChange::Database);
    EXPECT_EQ(env[0].newValue, "Kvelmora");
    EXPECT_EQ(env[0].oldValue, "master");
    auto messages = Messages(events);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, 5701);
    EXPECT_EQ(messages[0].severity, 0);
    EXPECT_EQ(messages[0].text, "Changed database context to 'Kvelmora'.");
    EXPECT_EQ(c.Scalar("SELECT DB_NAME()").s, "Kvelmora");
    EXPECT_EQ(c.session->CurrentDatabase(), "Kvelmora");
    Message m = c.FirstError("USE [nope]");
    EXPECT_EQ(m.number, 911);
    EXPECT_EQ(m.text, "Database 'nope' does not exist. Make sure that the name is entered correctly.");
}

TEST_F(Databases, NamesCompareWithoutCase) {
    c.Ok("CREATE DATABASE [shop]");
    Message m = c.FirstError("CREATE DATABASE [SHOP]");
    EXPECT_EQ(m.number, 1801);
    EXPECT_EQ(m.text, "Database 'SHOP' already exists. Choose a different database name.");
    auto rows = c.Rows("SELECT name, database_id, create_date FROM sys.databases");
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r[0].s);
    EXPECT_EQ(names, (std::vector<std::string>{"master", "tempdb", "model", "msdb", "shop"}));
    EXPECT_EQ(rows[4][1].i, 5);
    EXPECT_FALSE(rows[4][2].null);
}

TEST_F(Databases, CreateWithFileClause) {
    c.Ok("CREATE DATABASE [local] ON (NAME = 'local', FILENAME = 'C:\\data\\local.mdf')");
    c.Ok("USE [local]");
    EXPECT_EQ(c.ErrorOf("CREATE DATABASE [x] ON (NAME = 'x')"), 102);   // a data file needs its FILENAME
}

TEST_F(Databases, DropWhileInUse) {
    c.Ok("CREATE DATABASE [kv]");
    Client user = Connect(*engine, "kv");
    Message m = c.FirstError("DROP DATABASE [kv]");
    EXPECT_EQ(m.number, 3702);
    EXPECT_EQ(m.text, "Cannot drop database \"kv\" because it is currently in use.");
    user.Ok("USE master");
    c.Ok("DROP DATABASE [kv]");
    m = c.FirstError("DROP DATABASE [kv]");
    EXPECT_EQ(m.number, 3701);
    EXPECT_EQ(m.text, "Cannot drop the database 'kv', because it does not exist or you do not have permission.");
    // The session's own current database is in use too.
    c.Ok("CREATE DATABASE [kv] USE [kv]");
    EXPECT_EQ(c.ErrorOf("DROP DATABASE [kv]"), 3702);
    // A closed session no longer uses it.
    Client gone = Connect(*engine, "kv");
    gone.session->Close();
    c.Ok("USE master DROP DATABASE [kv]");
}

TEST_F(Databases, NotInsideATransaction) {
    c.Ok("BEGIN TRAN");
    EXPECT_EQ(c.ErrorOf("CREATE DATABASE [kv]"), 226);
    c.Ok("ROLLBACK");
}

TEST_F(Databases, LoginToAMissingDatabase) {
    std::vector<Event> events;
    LoginInfo login;
    login.database = "nope";
    EXPECT_FALSE(engine->Connect(login, events));
    auto errors = Errors(events);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, 4060);
    EXPECT_EQ(errors[0].text, "Cannot open database \"nope\" requested by the login. The login failed.");
}

// Data written through one engine is there for the next one over the same folder.
TEST(DataFolder, SurvivesARestart) {
    std::string dir = ::testing::TempDir() + "standin-engine-data-" + std::to_string(::getpid());
    {
        EngineOptions o;
        o.dataDir = dir;
        auto engine = Engine::Create(o);
        Client c = Connect(*engine);
        c.Ok("CREATE DATABASE [kept] USE [kept] CREATE TABLE t (a int) INSERT INTO t (a) VALUES (7)");
    }
    {
        EngineOptions o;
        o.dataDir = dir;
        auto engine = Engine::Create(o);
        Client c = Connect(*engine, "kept");
        EXPECT_EQ(c.Scalar("SELECT a FROM t").i, 7);
        c.Ok("USE master DROP DATABASE [kept]");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace standin::test
