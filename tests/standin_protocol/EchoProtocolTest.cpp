// The TDS layer through unixODBC + FreeTDS against an echo engine in this process: what a
// client sends arrives decoded exactly, and what the engine answers arrives typed right.
#include "EchoEngine.h"
#include "OdbcClient.h"
#include "RawClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

class EchoProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new EchoServer(); }
    static void TearDownTestSuite() { delete server; server = nullptr; }
    static EchoServer* server;
};
EchoServer* EchoProtocol::server = nullptr;

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST_F(EchoProtocol, LoginIsCheckedAndRefusedAsSqlServerDoes) {
    OdbcClient good;
    ASSERT_TRUE(good.Connect(server->ConnectionString())) << good.Error();

    struct Case { const char* name; std::string connectionString; std::vector<int> natives; const char* text; };
    std::string wrongPassword = server->ConnectionString();
    wrongPassword.replace(wrongPassword.find(server->Password()), server->Password().size(), "wrong");
    std::string wrongUser = server->ConnectionString();
    wrongUser.replace(wrongUser.find("UID=sa"), 6, "UID=bob");
    const Case cases[] = {
        {"wrong password", wrongPassword, {18456}, "Login failed for user 'sa'."},
        {"unknown user", wrongUser, {18456}, "Login failed for user 'bob'."},
        {"unknown database", server->ConnectionString("nosuchdb"), {4060, 18456},
         "Cannot open database \"nosuchdb\" requested by the login. The login failed."},
    };
    for (const Case& c : cases) {
        OdbcClient client;
        EXPECT_FALSE(client.Connect(c.connectionString)) << c.name;
        for (int n : c.natives) EXPECT_TRUE(Contains(client.Natives(), n)) << c.name << ": " << client.Error();
        EXPECT_NE(client.Error().find(c.text), std::string::npos) << c.name << ": " << client.Error();
    }
    // The good connection is untouched by the failed ones.
    Rows rows = good.Query("ECHO still here");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "still here");
}

TEST_F(EchoProtocol, LoginSelectsTheRequestedDatabase) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString("kvelmora"))) << client.Error();
    char name[64] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(client.Dbc(), SQL_DATABASE_NAME, name, sizeof name, &length);
    EXPECT_STREQ(name, "kvelmora");
    SQLGetInfo(client.Dbc(), SQL_DBMS_VER, name, sizeof name, &length);
    EXPECT_EQ(std::string(name).rfind("13.00.6300", 0), 0u) << name;
}

TEST_F(EchoProtocol, ResultValuesArriveWithTheirTypes) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    SQLHSTMT stmt = client.Statement();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"TYPES", SQL_NTS)));
    struct Expect { const char* column; SQLSMALLINT sqlType; const char* text; };
    const Expect expected[] = {
        {"i", SQL_INTEGER, "-123456"},
        {"f", SQL_DOUBLE, "2.5"},
        {"dt", SQL_TYPE_TIMESTAMP, "2010-03-15 14:30:05.000"},
        {"nv", SQL_WVARCHAR, "Příliš žluťoučký kůň"},
        {"nmax", SQL_WVARCHAR, nullptr},
        {"b", SQL_BIT, "1"},
        {"m", SQL_DECIMAL, "12345.6789"},
        {"d", SQL_NUMERIC, "-1234.567"},
        {"v", SQL_VARCHAR, "úpěl ďábelské ódy"},
        {"bi", SQL_BIGINT, "9000000000"},
        {"si", SQL_SMALLINT, "-300"},
        {"ti", SQL_TINYINT, "255"},
        {"r", SQL_REAL, "0.5"},
        {"sdt", SQL_TYPE_TIMESTAMP, "2010-03-15 14:30:00"},
        {"da", SQL_TYPE_DATE, "1899-01-01"},
        {"dt2", SQL_TYPE_TIMESTAMP, "2010-03-15 00:00:00.1234567"},
        {"c", SQL_CHAR, "ab   "},
        {"txt", SQL_LONGVARCHAR, "text čeština"},
        {"ntxt", SQL_WLONGVARCHAR, "ntext čeština"},
        {"sm", SQL_DECIMAL, "-5.0000"},
    };
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    ASSERT_EQ(columns, SQLSMALLINT(std::size(expected)));
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[64];
        SQLSMALLINT nameLength, type, digits, nullable;
        SQLULEN size;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        EXPECT_STREQ((char*)name, expected[c - 1].column);
        EXPECT_EQ(type, expected[c - 1].sqlType) << expected[c - 1].column;
    }
    Rows rows = client.Fetch(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    ASSERT_EQ(rows.size(), 2u) << client.Error();
    for (size_t c = 0; c < std::size(expected); ++c) {
        ASSERT_TRUE(rows[0][c].has_value()) << expected[c].column;
        if (expected[c].text) EXPECT_EQ(*rows[0][c], expected[c].text) << expected[c].column;
        EXPECT_FALSE(rows[1][c].has_value()) << expected[c].column << " should be NULL";
    }
    EXPECT_EQ(*rows[0][4], std::string(10000, 'x') + "ě");
}

}  // namespace

namespace {

// One bound parameter: its C and SQL types, the bytes handed to the driver, and what the
// echo engine must show for it as text (for text kinds also the UTF-8 bytes it decoded).
struct ParamCase {
    const char* what;
    SQLSMALLINT cType, sqlType;
    SQLULEN columnSize;
    SQLSMALLINT digits;
    std::string bytes;          // the C value's bytes; empty with isNull
    bool isNull;
    const char* echoed;         // the value read back as text; nullptr: NULL
};

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

std::string Hex(const std::string& s) {
    std::string out;
    char b[3];
    for (unsigned char c : s) { snprintf(b, sizeof b, "%02x", c); out += b; }
    return out;
}

std::string Utf16(const std::u16string& s) { return Bytes(s.data(), 2 * s.size()); }

std::vector<ParamCase> ParamCases() {
    int32_t i = -42;
    int64_t big = 9000000000LL;
    double d = 12.5;
    unsigned char bit = 1;
    SQL_TIMESTAMP_STRUCT ts{2010, 3, 15, 14, 30, 5, 123000000};
    SQL_DATE_STRUCT date{1899, 12, 31};
    static const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    static const std::string longCzech = std::string(9000, 'a') + "č";
    return {
        {"int", SQL_C_SLONG, SQL_INTEGER, 0, 0, Bytes(&i, 4), false, "-42"},
        {"bigint", SQL_C_SBIGINT, SQL_BIGINT, 0, 0, Bytes(&big, 8), false, "9000000000"},
        {"double", SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, Bytes(&d, 8), false, "12.5"},
        {"bit", SQL_C_BIT, SQL_BIT, 0, 0, Bytes(&bit, 1), false, "1"},
        {"datetime", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, Bytes(&ts, sizeof ts), false, "2010-03-15 14:30:05.1230000"},
        {"date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, Bytes(&date, sizeof date), false, "1899-12-31"},
        {"decimal", SQL_C_CHAR, SQL_DECIMAL, 18, 4, "-1234.5678", false, "-1234.5678"},
        {"varchar cp1250", SQL_C_CHAR, SQL_VARCHAR, 200, 0, czech, false, czech.c_str()},
        {"nvarchar", SQL_C_WCHAR, SQL_WVARCHAR, 200, 0, Utf16(u"ďábel ÷ €"), false, "ďábel ÷ €"},
        {"UTF-16 bound as varchar", SQL_C_WCHAR, SQL_VARCHAR, 38, 0, Utf16(u"Příliš žluťoučký kůň úpěl ďábelské ódy"), false,
         czech.c_str()},
        {"long varchar", SQL_C_CHAR, SQL_LONGVARCHAR, 9001, 0, longCzech, false, longCzech.c_str()},
        {"empty varchar", SQL_C_CHAR, SQL_VARCHAR, 10, 0, "", false, ""},
        {"null int", SQL_C_SLONG, SQL_INTEGER, 0, 0, "", true, nullptr},
        {"null varchar", SQL_C_CHAR, SQL_VARCHAR, 10, 0, "", true, nullptr},
    };
}

// Binds each case as the only parameter of "select ?" and reads the echo back.
TEST_F(EchoProtocol, ParameterValuesArriveDecoded) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    for (const ParamCase& c : ParamCases()) {
        SQLHSTMT stmt = client.Statement();
        std::string buffer = c.bytes;
        SQLLEN indicator = c.isNull ? SQL_NULL_DATA : SQLLEN(buffer.size());
        SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, c.cType, c.sqlType, c.columnSize, c.digits,
                                        buffer.data(), SQLLEN(buffer.size()), &indicator);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << c.what;
        rc = SQLExecDirect(stmt, (SQLCHAR*)"select ?", SQL_NTS);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << c.what << ": " << (client.Fail(SQL_HANDLE_STMT, stmt), client.Error());
        Rows rows = client.Fetch(stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        ASSERT_EQ(rows[0].size(), 4u) << c.what;
        EXPECT_EQ(rows[0][0], "select @P1") << c.what;
        EXPECT_EQ(rows[0][1].value_or("").rfind("@P1 ", 0), 0u) << c.what << ": " << rows[0][1].value_or("");
        if (!c.echoed) {
            EXPECT_FALSE(rows[0][2].has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(rows[0][2].has_value()) << c.what;
        EXPECT_EQ(*rows[0][2], c.echoed) << c.what;
        if (c.sqlType == SQL_VARCHAR || c.sqlType == SQL_LONGVARCHAR || c.sqlType == SQL_WVARCHAR)   // the engine got this UTF-8
            EXPECT_EQ(rows[0][3], Hex(c.echoed)) << c.what;
    }
}

}  // namespace

namespace {

// SQLPrepare once, SQLExecute with new values: each execution reaches the engine with
// its own values (whatever mix of sp_prepare/sp_execute/sp_prepexec the driver uses).
TEST_F(EchoProtocol, PreparedStatementRunsWithEachNewValue) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    SQLHSTMT stmt = client.Statement();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)"insert into t (a, b) values (?, ?)", SQL_NTS)));
    int32_t a = 0;
    char b[32];
    SQLLEN aInd = 0, bInd = SQL_NTS;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &a, 0, &aInd);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 0, b, sizeof b, &bInd);
    for (int k = 1; k <= 3; ++k) {
        a = k * 10;
        snprintf(b, sizeof b, "řádek %d", k);
        SQLRETURN rc = SQLExecute(stmt);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << (client.Fail(SQL_HANDLE_STMT, stmt), client.Error());
        Rows rows = client.Fetch(stmt);
        SQLFreeStmt(stmt, SQL_CLOSE);
        ASSERT_EQ(rows.size(), 1u) << k;
        ASSERT_EQ(rows[0].size(), 6u) << k;
        EXPECT_EQ(rows[0][0], "insert into t (a, b) values (@P1, @P2)");
        EXPECT_EQ(rows[0][2], std::to_string(a));
        EXPECT_EQ(rows[0][4], b);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// Autocommit off begins a transaction; SQLEndTran commits or rolls it back and the next
// one begins; the descriptor the client holds is the one the engine gave.
TEST_F(EchoProtocol, TransactionsFollowAutocommitAndEndTran) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    auto journalSize = [&] { return server->journal.Snapshot().size(); };
    size_t before = journalSize();
    ASSERT_TRUE(client.SetAutocommit(false)) << client.Error();
    Rows id1 = client.Query("TRAN");
    ASSERT_EQ(id1.size(), 1u);
    ASSERT_NE(id1[0][0], "0");
    ASSERT_TRUE(client.EndTransaction(true)) << client.Error();
    Rows id2 = client.Query("TRAN");
    ASSERT_TRUE(client.EndTransaction(false)) << client.Error();
    Rows id3 = client.Query("TRAN");
    ASSERT_TRUE(client.SetAutocommit(true)) << client.Error();
    Rows id4 = client.Query("TRAN");

    auto entries = server->journal.Snapshot();
    std::vector<std::string> mine(entries.begin() + before, entries.end());
    std::vector<std::string> expected = {
        "begin " + *id1[0][0], "commit " + *id1[0][0], "begin " + *id2[0][0],
        "rollback " + *id2[0][0], "begin " + *id3[0][0],
    };
    ASSERT_GE(mine.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(mine.begin(), mine.begin() + 5), expected);
    EXPECT_NE(id1[0][0], id2[0][0]);
    EXPECT_EQ(id4[0][0], "0") << "autocommit on ends the open transaction";
}

}  // namespace

namespace {

// Input no driver sends: each ends its own connection, and the server goes on answering.
TEST_F(EchoProtocol, MalformedInputEndsOnlyThatConnection) {
    OdbcClient bystander;
    ASSERT_TRUE(bystander.Connect(server->ConnectionString())) << bystander.Error();

    std::string login = RawClient::Login7("sa", server->Password());
    std::string truncatedLogin = login.substr(0, 8 + 40);
    truncatedLogin[2] = 0; truncatedLogin[3] = char(truncatedLogin.size());
    std::string loginPointingOutside = login;
    loginPointingOutside[8 + 40] = char(0xF0);   // user name offset beyond the message
    std::string batchHeadersTooLong = RawClient::Packet(1, 1, std::string("\xff\xff\x00\x00", 4) + "x");
    struct Case { const char* what; bool loginFirst; std::string bytes; };
    const Case cases[] = {
        {"garbage instead of PRELOGIN", false, "this is not TDS at all, just text\r\n"},
        {"packet length shorter than its header", false, std::string("\x12\x01\x00\x04\x00\x00\x01\x00", 8)},
        {"unknown packet type", false, RawClient::Packet(0x55, 1, "abc")},
        {"LOGIN7 cut short", false, RawClient::Prelogin(2) + truncatedLogin},
        {"LOGIN7 field outside the message", false, RawClient::Prelogin(2) + loginPointingOutside},
        {"ALL_HEADERS longer than the batch", true, batchHeadersTooLong},
        {"a packet type change inside a message", true,
         RawClient::Packet(1, 0, std::string(30, 'a')) + RawClient::Packet(3, 1, std::string(30, 'b'))},
        {"RPC without a procedure", true, RawClient::Packet(3, 1, std::string("\x16\x00\x00\x00\x12\x00\x00\x00\x02\x00", 10) + std::string(12, '\0') + std::string("\x05\x00", 2))},
    };
    for (const Case& c : cases) {
        RawClient raw(server->Port());
        if (c.loginFirst) ASSERT_TRUE(raw.LoginAs("sa", server->Password())) << c.what;
        ASSERT_TRUE(raw.Send(c.bytes)) << c.what;
        EXPECT_TRUE(raw.Closed()) << c.what;
        Rows rows = bystander.Query("ECHO alive");
        ASSERT_EQ(rows.size(), 1u) << c.what;
    }
}

// A message that keeps growing is cut off at the cap instead of being held in memory.
TEST_F(EchoProtocol, OversizedMessageIsRefusedAtTheCap) {
    RawClient raw(server->Port());
    ASSERT_TRUE(raw.LoginAs("sa", server->Password()));
    std::string packet = RawClient::Packet(1, 0, std::string(32000, 'x'));
    bool closed = false;
    for (size_t sent = 0; sent < (70u << 20); sent += packet.size())
        if (!raw.Send(packet)) { closed = true; break; }
    EXPECT_TRUE(closed || raw.Closed());
}

// The peer's hand-made login: good credentials are acknowledged, and a client that
// insists on encryption is told no in PRELOGIN and dropped when it starts TLS anyway.
TEST_F(EchoProtocol, EncryptionIsNotOffered) {
    RawClient raw(server->Port());
    std::string reply;
    ASSERT_TRUE(raw.Send(RawClient::Prelogin(3)));
    ASSERT_TRUE(raw.ReadReply(reply));
    // Option table: VERSION then ENCRYPTION; its one byte says "not supported" (2).
    ASSERT_GE(reply.size(), 11u);
    ASSERT_EQ(reply[5], 1);
    size_t offset = size_t(uint8_t(reply[6])) << 8 | uint8_t(reply[7]);
    ASSERT_LT(offset, reply.size());
    EXPECT_EQ(reply[offset], 2);
    ASSERT_TRUE(raw.Send(RawClient::Packet(18, 1, std::string("\x16\x03\x01\x00\x10", 5) + std::string(16, 'h'))));
    EXPECT_TRUE(raw.Closed());

    std::string out;
    OdbcClient client;
    EXPECT_FALSE(client.Connect(server->ConnectionString() + ";Encryption=require"));
    EXPECT_FALSE(client.Error().empty());
}

// Two sessions at once, each with its own transaction.
TEST_F(EchoProtocol, ConcurrentConnectionsAreIndependent) {
    const int kClients = 8;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            OdbcClient client;
            if (!client.Connect(server->ConnectionString())) return;
            client.SetAutocommit(false);
            std::string mine = client.Query("TRAN").at(0).at(0).value_or("");
            for (int k = 0; k < 50; ++k) {
                Rows r = client.Query("ECHO client " + std::to_string(t) + " " + std::to_string(k));
                if (r.size() != 1 || r[0][0] != "client " + std::to_string(t) + " " + std::to_string(k)) return;
            }
            if (client.Query("TRAN").at(0).at(0) != mine) return;
            ++ok;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), kClients);
}

// A client that goes away with its transaction open, after a whole request or in the
// middle of one: its session is closed with the transaction open, which the engine rolls
// back.
TEST_F(EchoProtocol, DisconnectClosesTheSessionWithItsTransaction) {
    auto closedWith = [&](const std::string& id) {
        for (int wait = 0; wait < 100; ++wait) {
            auto entries = server->journal.Snapshot();
            if (std::find(entries.begin(), entries.end(), "close " + id) != entries.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    std::string id;
    {
        OdbcClient client;
        ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
        ASSERT_TRUE(client.SetAutocommit(false));
        id = client.Query("TRAN").at(0).at(0).value_or("");
        ASSERT_NE(id, "0");
        RawClient abrupt(server->Port());   // also: one that vanishes mid-login
        abrupt.Send(RawClient::Prelogin(2).substr(0, 5));
    }
    EXPECT_TRUE(closedWith(id)) << "after SQLDisconnect";

    {
        RawClient raw(server->Port());
        ASSERT_TRUE(raw.LoginAs("sa", server->Password()));
        static const char kBegin[] = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
        std::string reply;
        ASSERT_TRUE(raw.Send(RawClient::Packet(14, 1, std::string(kBegin, sizeof kBegin))) && raw.ReadReply(reply));
        ASSERT_TRUE(raw.Send(RawClient::Batch("TRAN")) && raw.ReadReply(reply));
        auto entries = server->journal.Snapshot();
        id = entries.back().substr(entries.back().find(' ') + 1);
        ASSERT_EQ(entries.back(), "begin " + id);
        // Half of a two-packet batch, then the connection drops.
        ASSERT_TRUE(raw.Send(RawClient::Packet(1, 0, std::string(kBegin, 22) + std::string(40, 'x'))));
    }
    EXPECT_TRUE(closedWith(id)) << "after a drop in the middle of a request";
}

// Cancelling a long result: the driver sends an attention, the server stops and
// acknowledges it, and the connection serves the next statement.
TEST_F(EchoProtocol, CancelStopsAResultAndTheConnectionGoesOn) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    SQLHSTMT stmt = client.Statement();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"ROWS 200000", SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(stmt)));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    Rows rows = client.Query("ECHO after cancel");
    ASSERT_EQ(rows.size(), 1u) << client.Error();
    EXPECT_EQ(rows[0][0], "after cancel");

    // An attention that arrives after its reply was complete gets a DONE with ATTN alone.
    RawClient raw(server->Port());
    ASSERT_TRUE(raw.LoginAs("sa", server->Password()));
    ASSERT_TRUE(raw.Send(RawClient::Packet(6, 1, "")));
    std::string reply;
    ASSERT_TRUE(raw.ReadReply(reply));
    ASSERT_EQ(reply.size(), 13u);
    EXPECT_EQ(uint8_t(reply[0]), 0xFD);
    EXPECT_TRUE(reply[1] & 0x20);
}

// Engine errors travel as ERROR tokens with number, state, class and text.
TEST_F(EchoProtocol, ErrorsReachTheClientWithTheirNumbers) {
    OdbcClient client;
    ASSERT_TRUE(client.Connect(server->ConnectionString())) << client.Error();
    EXPECT_FALSE(client.Exec("FAIL"));
    EXPECT_TRUE(Contains(client.Natives(), 2627)) << client.Error();
    EXPECT_NE(client.Error().find("The duplicate key value is (1)."), std::string::npos) << client.Error();
    EXPECT_TRUE(client.Exec("anything else")) << client.Error();
}

}  // namespace

namespace {

// RPC calls a driver might make, by hand: each mistake gets SQL Server's error for it and
// the connection goes on.
TEST_F(EchoProtocol, RpcCallsAreBoundOrRefusedAsSqlServerDoes) {
    using Arg = RawClient::RpcArg;
    auto text = [](const char* name, const char* value) { return Arg{name, false, value, 0}; };
    auto number = [](const char* name, int32_t value) { return Arg{name, true, "", value}; };
    struct Case { const char* what; std::string request; int error; const char* message; };
    const Case cases[] = {
        {"by name, named value", RawClient::Rpc("sp_executesql", 0, {text("", "ECHO @a"), text("", "@a int"), number("@a", 5)}), 0, nullptr},
        {"by id, value by position", RawClient::Rpc("", 10, {text("", "ECHO @a"), text("", "@a int"), number("", 5)}), 0, nullptr},
        {"schema-qualified name", RawClient::Rpc("sys.sp_executesql", 0, {text("", "ECHO 1")}), 0, nullptr},
        {"a declared parameter without value",
         RawClient::Rpc("", 10, {text("", "select @a, @b"), text("", "@a int, @b int"), number("@a", 1)}), 8178,
         "The parameterized query '(@a int, @b int)select @a, @b' expects the parameter '@b', which was not supplied."},
        {"a value for an undeclared name", RawClient::Rpc("", 10, {text("", "select @a"), text("", "@a int"), number("@c", 1)}),
         8145, "@c is not a parameter for procedure sp_executesql."},
        {"more values than declarations",
         RawClient::Rpc("", 10, {text("", "select @a"), text("", "@a int"), number("", 1), number("", 2)}), 8144,
         "Procedure or function sp_executesql has too many arguments specified."},
        {"no statement", RawClient::Rpc("", 10, {}), 201,
         "Procedure or function 'sp_executesql' expects parameter '@statement', which was not supplied."},
        {"an unknown procedure", RawClient::Rpc("sp_who", 0, {}), 2812, "Could not find stored procedure 'sp_who'."},
        {"an unknown prepared handle", RawClient::Rpc("", 12, {number("", 77)}), 8179,
         "Could not find prepared statement with handle 77."},
    };
    RawClient raw(server->Port());
    ASSERT_TRUE(raw.LoginAs("sa", server->Password()));
    for (const Case& c : cases) {
        ASSERT_TRUE(raw.Send(c.request)) << c.what;
        std::string reply, message;
        ASSERT_TRUE(raw.ReadReply(reply)) << c.what;
        EXPECT_EQ(RawClient::FirstError(reply, &message), c.error) << c.what;
        if (c.message) EXPECT_EQ(message, c.message) << c.what;
        if (!c.error) EXPECT_EQ(uint8_t(reply[0]), 0x81) << c.what << ": a result set first";
        EXPECT_EQ(uint8_t(reply[reply.size() - 13]), 0xFE) << c.what << ": ends in DONEPROC";
    }
}

// A Latin collation: varchar travels in code page 1252 both ways.
TEST(EchoLatinCollation, VarcharTravelsInCodePage1252) {
    EchoServer latin("Latin1_General_CI_AS");
    OdbcClient client;
    ASSERT_TRUE(client.Connect(latin.ConnectionString())) << client.Error();
    std::string text = "Grüße ÿ €";   // ÿ is 0xFF in 1252 and a different letter in 1250
    SQLHSTMT stmt = client.Statement();
    SQLLEN indicator = SQLLEN(text.size());
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, text.data(), SQLLEN(text.size()), &indicator);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"select ?", SQL_NTS)));
    Rows rows = client.Fetch(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], text);
    EXPECT_EQ(rows[0][3], Hex(text));
}

}  // namespace

namespace {

// The packet size the client asks for is granted (within SQL Server's 512..32767) and no
// reply packet is larger.
TEST_F(EchoProtocol, RepliesUseTheNegotiatedPacketSize) {
    struct Case { uint32_t asked; size_t granted; };
    for (Case c : {Case{512, 512}, Case{8000, 8000}, Case{100, 512}, Case{60000, 32767}}) {
        RawClient raw(server->Port());
        std::string reply;
        ASSERT_TRUE(raw.Send(RawClient::Prelogin(2)) && raw.ReadReply(reply));
        ASSERT_TRUE(raw.Send(RawClient::Login7("sa", server->Password(), "", c.asked)));
        size_t largest = 0;
        ASSERT_TRUE(raw.ReadReply(reply, 5000, &largest));
        std::string granted;   // the packet-size ENVCHANGE: E3, length, 4, then the new value
        size_t at = reply.find(std::string("\xE3", 1));
        while (at != std::string::npos && reply[at + 3] != 4) at = reply.find(std::string("\xE3", 1), at + 1);
        ASSERT_NE(at, std::string::npos) << c.asked;
        for (int k = 0; k < uint8_t(reply[at + 4]); ++k) granted += reply[at + 5 + 2 * k];
        EXPECT_EQ(granted, std::to_string(c.granted)) << c.asked;
        ASSERT_TRUE(raw.Send(RawClient::Batch("ROWS 300")));
        ASSERT_TRUE(raw.ReadReply(reply, 5000, &largest)) << c.asked;
        EXPECT_EQ(largest, c.granted) << c.asked;
        EXPECT_GT(reply.size(), 300u * 200) << c.asked;
    }
}

}  // namespace

namespace {

// A request flagged "reset connection" starts a fresh session (the old one is closed,
// its transaction with it) and its reply opens with the reset acknowledgement.
TEST_F(EchoProtocol, ResetConnectionStartsAFreshSession) {
    RawClient raw(server->Port());
    ASSERT_TRUE(raw.LoginAs("sa", server->Password()));
    static const char kBegin[] = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    std::string reply;
    ASSERT_TRUE(raw.Send(RawClient::Packet(14, 1, std::string(kBegin, sizeof kBegin))) && raw.ReadReply(reply));
    auto entries = server->journal.Snapshot();
    std::string id = entries.back().substr(entries.back().find(' ') + 1);
    std::string batch = RawClient::Batch("TRAN");
    batch[1] = 0x09;   // end of message + reset connection
    ASSERT_TRUE(raw.Send(batch) && raw.ReadReply(reply));
    ASSERT_GE(reply.size(), 6u);
    EXPECT_EQ(uint8_t(reply[0]), 0xE3);
    EXPECT_EQ(reply[3], 18);
    entries = server->journal.Snapshot();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "close " + id), entries.end());
}

}  // namespace

namespace {

// TDS 7.3 is served as asked (its date and time types included); older versions, whose
// formats differ, are refused with a message that says so.
TEST_F(EchoProtocol, ProtocolVersionsBelowSevenThreeAreRefused) {
    auto withVersion = [&](const char* version) {
        std::string s = server->ConnectionString();
        s.replace(s.find("TDS_Version=7.4"), 15, std::string("TDS_Version=") + version);
        return s;
    };
    OdbcClient v73;
    ASSERT_TRUE(v73.Connect(withVersion("7.3"))) << v73.Error();
    Rows rows = v73.Query("TYPES");
    ASSERT_EQ(rows.size(), 2u) << v73.Error();
    EXPECT_EQ(rows[0][15], "2010-03-15 00:00:00.1234567");

    OdbcClient v72;
    EXPECT_FALSE(v72.Connect(withVersion("7.2")));
    EXPECT_NE(v72.Error().find("This server speaks TDS 7.3 and 7.4 only."), std::string::npos) << v72.Error();
}

}  // namespace
