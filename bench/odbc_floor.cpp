// The floor: the least work any client can do for the import's shape of work.  It inserts
// the opravy rows of a version-2 file with the import's parameterised statement, one
// execution per row inside one transaction, with every value converted and bound before
// the clock starts; texts are bound as Unicode, as the import binds them.  What it
// measures is what the driver, the wire and the server allow.
// Usage: odbc_floor "ODBC connection string" FILE.sqb SCHEMA.sql DATABASE
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

SQLHENV env;
SQLHDBC dbc;

[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE h, const char* what) {
    SQLCHAR state[6], msg[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    fprintf(stderr, "%s failed", what);
    if (SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS) fprintf(stderr, ": %s", msg);
    fprintf(stderr, "\n");
    exit(1);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) Fail(type, h, what);
}

void Run(const std::string& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    Check(SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, st, sql.substr(0, 60).c_str());
    while (SQLMoreResults(st) == SQL_SUCCESS) {}
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

bool DatabaseExists(const std::string& name) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    Check(SQLExecDirect(st, (SQLCHAR*)"SELECT name FROM sys.databases", SQL_NTS), SQL_HANDLE_STMT, st, "sys.databases");
    bool found = false;
    char buf[512];
    SQLLEN len;
    while (SQLFetch(st) == SQL_SUCCESS)
        if (SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &len) == SQL_SUCCESS && len >= 0 && name == std::string(buf, len)) found = true;
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return found;
}

std::u16string Utf16FromCp1250(const char* p, size_t n) {
    static iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    std::u16string out(n + 1, u'\0');
    char* in = const_cast<char*>(p);
    size_t inLeft = n, outLeft = out.size() * 2;
    char* o = reinterpret_cast<char*>(out.data());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    out.resize(out.size() - outLeft / 2);
    return out;
}

// The date-time rule of the source: characters by position; what cannot be read is 1899-12-30.
SQL_TIMESTAMP_STRUCT ReadDateTime(const char* t, int n) {
    SQL_TIMESTAMP_STRUCT ts{1899, 12, 30, 0, 0, 0, 0};
    auto num = [&](int from, int len, int& v) {
        v = 0;
        for (int i = from - 1; i < from - 1 + len; ++i) { if (t[i] < '0' || t[i] > '9') return false; v = v * 10 + (t[i] - '0'); }
        return true;
    };
    int y, m, d, h = 0, mi = 0, s = 0, ms = 0;
    if (!t || n < 10 || !num(1, 4, y) || !num(6, 2, m) || !num(9, 2, d)) return ts;
    if (n > 10 && (!num(12, 2, h) || !num(15, 2, mi))) return ts;
    if (n > 16 && !num(18, 2, s)) return ts;
    if (n > 19 && !num(21, 3, ms)) return ts;
    if (m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return ts;
    return SQL_TIMESTAMP_STRUCT{SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d), SQLUSMALLINT(h), SQLUSMALLINT(mi), SQLUSMALLINT(s), SQLUINTEGER(ms * 1000000)};
}

struct Cell {
    int kind;  // 0 int, 1 double, 2 text, 3 date
    SQLINTEGER i = 0;
    double d = 0;
    std::u16string text;
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    if (argc != 5) { fprintf(stderr, "usage: odbc_floor CONNSTR FILE.sqb SCHEMA.sql DATABASE\n"); return 2; }
    const std::string db = argv[4];

    // The rows, read and converted before the clock starts.
    const int dateCols[] = {1, 2, 3, 4, 5, 6, 24, 35, 36, 37}, intCols[] = {0, 23, 34, 44}, floatCols[] = {20, 27, 33};
    std::vector<int> kinds(46, 2);
    for (int c : dateCols) kinds[c] = 3;
    for (int c : intCols) kinds[c] = 0;
    for (int c : floatCols) kinds[c] = 1;
    std::vector<std::vector<Cell>> rows;
    sqlite3* src;
    if (sqlite3_open_v2(argv[2], &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) { fprintf(stderr, "cannot open %s\n", argv[2]); return 1; }
    sqlite3_stmt* q;
    sqlite3_prepare_v2(src, "select * from opravy", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
        std::vector<Cell> row(46);
        for (int c = 0; c < 46; ++c) {
            Cell& cell = row[c];
            cell.kind = kinds[c];
            const char* t = (const char*)sqlite3_column_text(q, c);
            int n = sqlite3_column_bytes(q, c);
            switch (cell.kind) {
            case 0: cell.i = sqlite3_column_int(q, c); break;
            case 1: cell.d = sqlite3_column_double(q, c); break;
            case 2: cell.text = Utf16FromCp1250(t ? t : "", t ? n : 0); cell.ind = SQLLEN(cell.text.size() * 2); break;
            case 3: cell.ts = ReadDateTime(t, t ? n : 0); break;
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(q);
    sqlite3_close(src);

    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    Check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)argv[1], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT), SQL_HANDLE_DBC, dbc, "connect");
    Run("USE master");
    if (DatabaseExists(db)) Run("DROP DATABASE [" + db + "]");
    Run("CREATE DATABASE [" + db + "]");
    Run("USE [" + db + "]");
    std::ifstream schema(argv[3]);
    std::stringstream script;
    script << schema.rdbuf();
    Run(script.str());
    Run("SET IDENTITY_INSERT dbo.opravy ON");

    const char* sql =
        "insert into opravy (cislozakazky,datumprijeti,datumovereni,datumodeslani,datumprijetizpet,datumzhotoveni,datumpredani,druhzbozi,prislusenstvi,stav,seriovecislo,vadadlezakaznika,prijal,provedl,\r\n"
        "zakaznikjmeno,zakaznikkontakt,vysledek,poznamka,popispraci,internipoznamka,cenaprace,vadaoverena,pozadovanereseni,vyrizenidodnu,\r\n"
        "predatumzhotoveni,log,aktstav,precena,udaj1,udaj2,udaj3,udaj4,udaj5,naklady,reklamace,datumprodeje,datumdodavateli,datumoddodavatele,cislodokladu,nazevdodavatele,dodacilist,rma,zpusobvyrizenid,noveseriovecislo,iddletypu,externiodkaz)values(\r\n"
        "?,?,?,?,?,?,?,?,?,?,?,\r\n?,?,?,?,?,?,?,?,?,?,?,?,?,\r\n?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,\r\n?,?,?,?)\r\n";
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);

    auto start = std::chrono::steady_clock::now();
    double firstRow = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        for (int c = 0; c < 46; ++c) {
            Cell& cell = row[c];
            SQLUSMALLINT p = SQLUSMALLINT(c + 1);
            switch (cell.kind) {
            case 0: SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &cell.i, 0, nullptr); break;
            case 1: SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &cell.d, 0, nullptr); break;
            case 2: SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, cell.text.empty() ? 1 : cell.text.size(), 0,
                                     cell.text.data(), cell.ind, &cell.ind); break;
            case 3: SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &cell.ts, sizeof cell.ts, nullptr); break;
            }
        }
        SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)sql, SQL_NTS);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
            fprintf(stderr, "row %zu:", r);
            for (int c = 0; c < 46; ++c) if (row[c].kind == 2) fprintf(stderr, " %d:%zu", c, row[c].text.size());
            fprintf(stderr, "\n");
            Fail(SQL_HANDLE_STMT, st, "insert");
        }
        while (SQLMoreResults(st) == SQL_SUCCESS) {}
        if (r == 0) firstRow = std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
    }
    Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "commit");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("floor: %zu rows in %.3f s, %.0f rows/s, first row after %.3f s\n", rows.size(), seconds, rows.size() / seconds, firstRow);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    return 0;
}
