// The tests' plain ODBC client (OdbcClient.h).
#include "OdbcClient.h"
#include <sql.h>
#include <sqlext.h>
#include <stdexcept>

namespace {

std::u16string Utf8To16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string Utf16To8(const char16_t* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    return out;
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string all;
    SQLCHAR state[6], text[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i)
        all += std::string(reinterpret_cast<char*>(text)) + "; ";
    return all;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    throw std::runtime_error(std::string(what) + ": " + Diagnostics(type, handle));
}

struct Statement {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h); }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    void Run(const std::string& sql) {
        std::u16string w = Utf8To16(sql);
        Check(SQLExecDirectW(h, reinterpret_cast<SQLWCHAR*>(w.data()), SQLINTEGER(w.size())), SQL_HANDLE_STMT, h, sql.c_str());
    }
};

}  // namespace

OdbcClient::OdbcClient(const std::string& connectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    SQLCHAR out[1024];
    SQLSMALLINT outLen;
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, out, sizeof out,
                                    &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        std::string why = Diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw std::runtime_error("cannot connect: " + why);
    }
}

// Leaves the current database before disconnecting: the server may notice the closed
// connection only later, and a test that drops the database next must not find it in use.
OdbcClient::~OdbcClient() {
    try {
        Exec("USE master");
    } catch (const std::exception&) {
        // The connection may be gone already (a killed server); nothing to leave then.
    }
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void OdbcClient::Exec(const std::string& sql) {
    Statement st(dbc_);
    st.Run(sql);
    while (SQL_SUCCEEDED(SQLMoreResults(st.h))) {}
}

std::vector<OdbcClient::Row> OdbcClient::Query(const std::string& sql) {
    Statement st(dbc_);
    st.Run(sql);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st.h, &columns);
    std::vector<Row> rows;
    while (SQL_SUCCEEDED(SQLFetch(st.h))) {
        Row row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            std::u16string value;
            char16_t buf[512];
            SQLLEN ind = 0;
            bool isNull = false;
            for (;;) {
                SQLRETURN rc = SQLGetData(st.h, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                Check(rc, SQL_HANDLE_STMT, st.h, "SQLGetData");
                if (ind == SQL_NULL_DATA) { isNull = true; break; }
                size_t got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? sizeof buf / 2 - 1 : size_t(ind) / 2;
                value.append(buf, got);
                if (rc == SQL_SUCCESS) break;
            }
            row.push_back(isNull ? Value() : Value(Utf16To8(value.data(), value.size())));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

OdbcClient::Value OdbcClient::Scalar(const std::string& sql) {
    auto rows = Query(sql);
    if (rows.empty() || rows[0].empty()) throw std::runtime_error("no value: " + sql);
    return rows[0][0];
}
