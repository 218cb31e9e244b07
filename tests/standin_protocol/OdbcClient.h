// A small ODBC client for the stand-in's tests: unixODBC and the FreeTDS driver, as the
// product uses them.  Results come back as UTF-8 text (NULL as nullopt).
#pragma once
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <vector>

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

class OdbcClient {
public:
    OdbcClient();
    ~OdbcClient();
    // Connects; false with the driver's message in Error().
    bool Connect(const std::string& connectionString);
    void Disconnect();
    // Runs a statement (all result sets are read and dropped); false on an error.
    bool Exec(const std::string& sql);
    // Runs a query and answers the rows of its first result set as text.
    Rows Query(const std::string& sql);
    // Native error numbers and messages of the last failure, messages joined by "\n".
    const std::string& Error() const { return error_; }
    const std::vector<int>& Natives() const { return natives_; }
    bool SetAutocommit(bool on);
    bool EndTransaction(bool commit);
    SQLHDBC Dbc() const { return dbc_; }
    // A fresh statement handle for tests that bind parameters themselves.
    SQLHSTMT Statement();
    // Collects the diagnostics of a handle into Error()/Natives(); answers false.
    bool Fail(SQLSMALLINT type, SQLHANDLE handle);
    // Reads the rows of the current result set of `stmt` as text.
    Rows Fetch(SQLHSTMT stmt);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::string error_;
    std::vector<int> natives_;
};
