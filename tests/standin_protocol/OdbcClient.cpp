#include "OdbcClient.h"

OdbcClient::OdbcClient() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
}

OdbcClient::~OdbcClient() {
    Disconnect();
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OdbcClient::Fail(SQLSMALLINT type, SQLHANDLE handle) {
    error_.clear();
    natives_.clear();
    SQLCHAR state[6], text[2048];
    SQLINTEGER native;
    SQLSMALLINT length;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &length) == SQL_SUCCESS; ++i) {
        if (!error_.empty()) error_ += "\n";
        error_ += reinterpret_cast<char*>(text);
        natives_.push_back(native);
    }
    return false;
}

bool OdbcClient::Connect(const std::string& connectionString) {
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_DBC, dbc_);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
    return true;
}

void OdbcClient::Disconnect() {
    if (stmt_ != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = SQL_NULL_HSTMT;
        SQLDisconnect(dbc_);
    }
}

SQLHSTMT OdbcClient::Statement() {
    SQLHSTMT s;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &s);
    return s;
}

bool OdbcClient::Exec(const std::string& sql) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLRETURN rc = SQLExecDirect(stmt_, (SQLCHAR*)sql.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return Fail(SQL_HANDLE_STMT, stmt_);
    while ((rc = SQLMoreResults(stmt_)) != SQL_NO_DATA)
        if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt_);
    return true;
}

Rows OdbcClient::Fetch(SQLHSTMT stmt) {
    Rows rows;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        std::vector<Cell> row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            std::string value;
            char buf[4096];
            SQLLEN indicator = 0;
            bool isNull = false;
            for (;;) {
                SQLRETURN rc = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &indicator);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) { Fail(SQL_HANDLE_STMT, stmt); break; }
                if (indicator == SQL_NULL_DATA) { isNull = true; break; }
                size_t got = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buf) ? sizeof buf - 1 : size_t(indicator);
                value.append(buf, got);
                if (rc == SQL_SUCCESS) break;
            }
            row.push_back(isNull ? Cell() : Cell(value));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows OdbcClient::Query(const std::string& sql) {
    error_.clear();
    natives_.clear();
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLRETURN rc = SQLExecDirect(stmt_, (SQLCHAR*)sql.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        Fail(SQL_HANDLE_STMT, stmt_);
        return {};
    }
    Rows rows = Fetch(stmt_);
    while (SQL_SUCCEEDED(SQLMoreResults(stmt_))) {}
    return rows;
}

bool OdbcClient::SetAutocommit(bool on) {
    SQLRETURN rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    return SQL_SUCCEEDED(rc) || Fail(SQL_HANDLE_DBC, dbc_);
}

bool OdbcClient::EndTransaction(bool commit) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    return SQL_SUCCEEDED(rc) || Fail(SQL_HANDLE_DBC, dbc_);
}
