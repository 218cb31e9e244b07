// What the ADO layer's pieces share about one ODBC connection: the handles, its state,
// and turning ODBC diagnostics into EOleException.  Internal to platform/ado.
#pragma once
#include <sql.h>
#include <sqlext.h>
#include <cstdint>
#include <memory>
#include <string>
#include "ADODB.h"

// One ODBC connection.  The TADOConnection owns it; each TADOQuery's statement handle
// keeps it alive, so a query that outlives its connection still frees nothing twice.
struct OdbcLink {
    SQLHDBC Dbc = SQL_NULL_HDBC;
    bool Connected = false;
    bool InTransaction = false;
    // Counts disconnects.  A statement handle allocated under an older generation was
    // freed by the driver with its connection and must not be touched again.
    uint64_t Generation = 0;
    // Taken out of every message before it is raised.
    AnsiString Password;

    ~OdbcLink();
    // Ends the connection: rolls back an open transaction, disconnects, frees the handle.
    // Never raises; used by Close and when the server has gone away.
    void Drop();
    // Raises EOleException from the diagnostics of a handle after a failed call.  A
    // communication failure (SQLSTATE class 08, or a connection the driver reports dead)
    // drops the connection first, so that the connection then reads as closed and every
    // later call fails at once; otherwise a statement's cursor is closed for its next use.
    [[noreturn]] void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const char* fallback);
    // Raises unless the connection is open.
    void RequireOpen() const;
};

// Seconds a statement may wait for the server, as ADO's default command time-out.
constexpr int kCommandTimeoutSeconds = 30;

// The process's one ODBC environment (ODBC 3 behaviour), made on first use.
SQLHENV OdbcEnvironment();

// A statement handle that knows which connection and generation it belongs to.
struct OdbcStatement {
    std::shared_ptr<OdbcLink> Link;
    SQLHSTMT Handle = SQL_NULL_HSTMT;
    uint64_t Generation = 0;

    ~OdbcStatement() { Release(); }
    // The handle for `link`, allocated anew after a reconnect or for another connection.
    SQLHSTMT For(const std::shared_ptr<OdbcLink>& link);
    void Release();
};

// The diagnostics of a handle as one EOleException: the first error's text without the
// "[vendor][component]" prefixes, its native error number and SQLSTATE.
EOleException OdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char* fallback,
                              const AnsiString& password, bool& linkLost);

// Fast code-page conversion for the statement path: into `out`, reusing its capacity.
void AnsiToUtf16Into(const AnsiString& in, std::u16string& out);
