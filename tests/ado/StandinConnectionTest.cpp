// TADOConnection through unixODBC, FreeTDS and the stand-in: opening from the data-link
// file, what it reports, Execute, the server's errors, and transactions.
#include "StandinFixture.h"
#include "UdlFixture.h"

namespace {

using Connection = StandinSuite;

// The reported connection string is the file's init string less the password item.
TEST_F(Connection, OpensFromTheDataLinkAndReportsItWithoutPassword) {
    TADOConnection c;
    c.SetConnectionString("FILE NAME=" + folder + "/mssql.udl");
    c.Open();
    ASSERT_TRUE(c.Connected());
    EXPECT_EQ(c.ConnectionString(), "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=" + server->User() +
                                         ";Data Source=127.0.0.1," + std::to_string(server->Port()) +
                                         ";Initial Catalog=adotest");
    EXPECT_THROW(c.SetConnectionString("FILE NAME=/elsewhere/mssql.udl"), EDatabaseError);
    c.Open();   // already open: nothing happens
    c.Close();
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ConnectionString(), "FILE NAME=" + folder + "/mssql.udl");
}

// Every Open reads the file again; a wrong password fails with the server's reason.
TEST_F(Connection, WrongPasswordFailsWithoutShowingEitherPassword) {
    std::string dir = MakeTempDir("ado-wrongpw");
    const std::string wrong = "Nespravne;Heslo}42";
    std::string init = server->InitString("adotest");
    init.replace(init.find(server->Password()), server->Password().size(), "\"" + wrong + "\"");
    WriteUdl(dir, init);
    TADOConnection c;
    c.SetConnectionString("FILE NAME=" + dir + "/mssql.udl");
    try {
        c.Open();
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const EOleException& e) {
        std::string m = e.Message();
        EXPECT_NE(m.find("Login failed"), std::string::npos) << m;
        EXPECT_EQ(m.find("Nespravne"), std::string::npos) << m;
        EXPECT_EQ(m.find(server->Password()), std::string::npos) << m;
        EXPECT_EQ(m.find('['), std::string::npos) << m;
    }
    EXPECT_FALSE(c.Connected());
    server->WriteUdl(dir, "adotest");
    c.Open();
    EXPECT_TRUE(c.Connected());
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A refused statement raises the server's own text, number and state, without the
// driver's prefixes; a failure in a later statement of a batch is not lost.
TEST_F(Connection, RefusedStatementsCarryTheServersError) {
    auto c = Connect();
    c->Execute("CREATE TABLE dup (id int NOT NULL PRIMARY KEY, txt nvarchar(20) NULL)");
    c->Execute("INSERT INTO dup (id, txt) VALUES (1, N'a')");
    try {
        c->Execute("INSERT INTO dup (id, txt) VALUES (1, N'b')");
        FAIL() << "duplicate key accepted";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.NativeError, 2627);
        EXPECT_EQ(std::string(e.SqlState), "23000");
        EXPECT_EQ(std::string(e.Message()).rfind("Violation of PRIMARY KEY constraint", 0), 0u) << e.Message();
    }
    try {
        c->Execute("INSERT INTO dup (id, txt) VALUES (2, N'b')\r\nINSERT INTO dup (id, txt) VALUES (1, N'c')");
        FAIL() << "duplicate key in the batch's second statement accepted";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.NativeError, 2627);
    }
    try {
        c->Execute("SELECT * FROM no_such_table");
        FAIL() << "unknown table accepted";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.NativeError, 208);
        EXPECT_EQ(std::string(e.Message()), "Invalid object name 'no_such_table'.");
    }
    // The connection stays usable after the errors.
    c->Execute("INSERT INTO dup (id, txt) VALUES (3, N'd')");
}

// Rows of a committed transaction stay; rows of one open at Close are rolled back.
TEST_F(Connection, CommitKeepsAndCloseRollsBack) {
    auto c = Connect();
    c->Execute("CREATE TABLE tx (id int NOT NULL PRIMARY KEY)");
    c->BeginTrans();
    EXPECT_TRUE(c->InTransaction());
    c->Execute("INSERT INTO tx (id) VALUES (1)");
    TADOQuery ins(c.get());
    ins.SQL.SetText("INSERT INTO tx (id) VALUES (:idp)");
    ins.Parameters().ParamByName("idp").DataType = ftInteger;
    ins.Parameters().ParamByName("idp").Value = Variant::fromInt(2);
    ins.ExecSQL();
    c->CommitTrans();
    EXPECT_FALSE(c->InTransaction());

    c->BeginTrans();
    c->Execute("INSERT INTO tx (id) VALUES (3)");
    c->Close();
    EXPECT_FALSE(c->InTransaction());

    auto other = Connect();
    TADOQuery q(other.get());
    q.SQL.SetText("SELECT * FROM tx");
    q.Open();
    std::vector<int> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST_F(Connection, CommandExecutesOverItsConnection) {
    auto c = Connect();
    TADOCommand cmd(c.get());
    cmd.CommandText = "SET DATEFORMAT dmy";
    cmd.Execute();
    cmd.CommandText = "SELECT name FROM sys.databases";   // a result is discarded
    cmd.Execute();
}

}  // namespace
