// Single-row parameterised INSERTs inside one transaction from one ODBC client: what the
// SQL Server stand-in sustains on loopback for the simplest shape of the import's work.
// Usage: standin_insert "ODBC connection string" [ROWS]
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

static SQLHDBC dbc;

static void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
    SQLCHAR state[6], msg[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    fprintf(stderr, "%s failed", what);
    if (SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS) fprintf(stderr, ": %s", msg);
    fprintf(stderr, "\n");
    exit(1);
}

static void Run(const char* sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    Check(SQLExecDirect(st, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, st, sql);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

int main(int argc, char** argv) {
    if (argc < 2) { fprintf(stderr, "usage: standin_insert CONNSTR [ROWS]\n"); return 2; }
    const int rows = argc > 2 ? atoi(argv[2]) : 50000;
    SQLHENV env;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    Check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)argv[1], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT), SQL_HANDLE_DBC, dbc, "connect");
    Run("USE tempdb");
    Run("CREATE TABLE bench_insert (id int NOT NULL PRIMARY KEY, nazev nvarchar(50) NULL, cena float NULL)");

    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLINTEGER id = 0;
    double cena = 0;
    char16_t nazev[] = u"Oprava displeje";
    SQLLEN nazevLen = sizeof nazev - sizeof(char16_t);
    SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
    SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, 50, 0, nazev, nazevLen, &nazevLen);
    SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &cena, 0, nullptr);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    const char* sql = "insert into bench_insert (id,nazev,cena) values (?,?,?)";
    auto start = std::chrono::steady_clock::now();
    for (int r = 1; r <= rows; ++r) {
        id = r;
        cena = r * 0.25;
        Check(SQLExecDirect(st, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, st, "insert");
        while (SQLMoreResults(st) == SQL_SUCCESS) {}
    }
    Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "commit");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("stand-in: %d single-row inserts in %.3f s, %.0f rows/s\n", rows, seconds, rows / seconds);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    Run("DROP TABLE bench_insert");
    SQLDisconnect(dbc);
    return 0;
}
