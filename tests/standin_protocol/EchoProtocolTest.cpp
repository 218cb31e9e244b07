// The TDS layer through unixODBC + FreeTDS against an echo engine in this process: what a
// client sends arrives decoded exactly, and what the engine answers arrives typed right.
#include "EchoEngine.h"
#include "OdbcClient.h"
#include "RawClient.h"

#include <algorithm>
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

// One bound parameter: its C and SQL types, the bytes handed to the driver, what the echo
// engine must show for it as text, and the UTF-8 bytes (hex) it must have decoded.
struct ParamCase {
    const char* what;
    SQLSMALLINT cType, sqlType;
    SQLULEN columnSize;
    SQLSMALLINT digits;
    std::string bytes;          // the C value's bytes; empty with isNull
    bool isNull;
    const char* echoed;         // the value read back as text; nullptr: NULL
    const char* hexOfText;      // for text kinds: the UTF-8 the engine received, in hex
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
        {"int", SQL_C_SLONG, SQL_INTEGER, 0, 0, Bytes(&i, 4), false, "-42", nullptr},
        {"bigint", SQL_C_SBIGINT, SQL_BIGINT, 0, 0, Bytes(&big, 8), false, "9000000000", nullptr},
        {"double", SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, Bytes(&d, 8), false, "12.5", nullptr},
        {"bit", SQL_C_BIT, SQL_BIT, 0, 0, Bytes(&bit, 1), false, "1", nullptr},
        {"datetime", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, Bytes(&ts, sizeof ts), false, "2010-03-15 14:30:05.1230000", nullptr},
        {"date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, Bytes(&date, sizeof date), false, "1899-12-31", nullptr},
        {"decimal", SQL_C_CHAR, SQL_DECIMAL, 18, 4, "-1234.5678", false, "-1234.5678", nullptr},
        {"varchar cp1250", SQL_C_CHAR, SQL_VARCHAR, 200, 0, czech, false, czech.c_str(), nullptr},
        {"nvarchar", SQL_C_WCHAR, SQL_WVARCHAR, 200, 0, Utf16(u"ďábel ÷ €"), false, "ďábel ÷ €", nullptr},
        {"long varchar", SQL_C_CHAR, SQL_LONGVARCHAR, 9001, 0, longCzech, false, longCzech.c_str(), nullptr},
        {"empty varchar", SQL_C_CHAR, SQL_VARCHAR, 10, 0, "", false, "", nullptr},
        {"null int", SQL_C_SLONG, SQL_INTEGER, 0, 0, "", true, nullptr, nullptr},
        {"null varchar", SQL_C_CHAR, SQL_VARCHAR, 10, 0, "", true, nullptr, nullptr},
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
        if (c.cType == SQL_C_CHAR && c.sqlType != SQL_DECIMAL)   // text: the engine got exactly this UTF-8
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
