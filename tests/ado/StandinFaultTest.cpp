// The server dies in the middle of a transaction: every call raises EOleException at
// once (no crash, no hang), the connection then reads as closed, Close works, and once
// the server is back a new connection works and the dead transaction left nothing.
#include "StandinFixture.h"

namespace {

TEST(ServerLost, KilledMidTransaction) {
    FormatSettings = CzechFormatSettings();
    StandinProcess server;
    std::string folder = MakeTempDir("ado-kill");
    server.WriteUdl(folder);
    TADOConnection c;
    c.SetConnectionString("FILE NAME=" + folder + "/mssql.udl");
    c.Open();
    c.Execute("CREATE DATABASE [killtest]");
    c.Execute("USE [killtest]");
    c.Execute("CREATE TABLE t (id int NOT NULL PRIMARY KEY)");
    c.Execute("INSERT INTO t (id) VALUES (1)");

    c.BeginTrans();
    TADOQuery ins(&c);
    ins.SQL.SetText("INSERT INTO t (id) VALUES (:idp)");
    ins.Parameters().ParamByName("idp").DataType = ftInteger;
    ins.Parameters().ParamByName("idp").Value = Variant::fromInt(2);
    ins.ExecSQL();
    server.Kill();

    ins.SQL.SetText("INSERT INTO t (id) VALUES (:idp)");
    ins.Parameters().ParamByName("idp").DataType = ftInteger;
    ins.Parameters().ParamByName("idp").Value = Variant::fromInt(3);
    try {
        ins.ExecSQL();
        ADD_FAILURE() << "a statement ran on a dead server";
    } catch (const EOleException& e) {
        EXPECT_FALSE(std::string(e.Message()).empty());
        EXPECT_EQ(std::string(e.Message()).find(server.Password()), std::string::npos);
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_THROW(ins.ExecSQL(), EOleException);
    EXPECT_THROW(c.Execute("SELECT 1"), EOleException);
    EXPECT_THROW(c.CommitTrans(), EOleException);
    c.Close();

    server.Restart();
    c.Open();
    c.Execute("USE [killtest]");
    TADOQuery q(&c);
    q.SQL.SetText("SELECT * FROM t");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    c.Close();
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
