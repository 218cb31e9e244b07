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
