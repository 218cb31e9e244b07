// The ODBC environment, connection handles and diagnostics of the ADO layer.
#include "OdbcLink.h"

#include <algorithm>
#include <vector>

SQLHENV OdbcEnvironment() {
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw EOleException("The ODBC driver manager cannot be initialised");
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

OdbcLink::~OdbcLink() { Drop(); }

void OdbcLink::Drop() {
    if (Dbc == SQL_NULL_HDBC) return;
    if (Connected) {
        if (InTransaction) {
            SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
            SQLSetConnectAttr(Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }
        SQLDisconnect(Dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    Dbc = SQL_NULL_HDBC;
    Connected = false;
    InTransaction = false;
    ++Generation;
}

void OdbcLink::Raise(SQLSMALLINT handleType, SQLHANDLE handle, const char* fallback) {
    bool lost = false;
    EOleException e = OdbcDiagnostics(handleType, handle, fallback, Password, lost);
    if (!lost && Connected) {
        // Some failures of the socket come without an 08 state; ask the driver.
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(Dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
            lost = true;
    }
    if (lost) {
        // The driver's own words for a dead socket ("Unknown error", "Write to the server
        // failed") do not say what happened; say it, and keep them after it.
        AnsiString detail = e.Message();
        AnsiString message = "The connection to the server was lost";
        if (!detail.empty() && detail != "Unknown error") message += " (" + detail + ")";
        e = EOleException(message, e.NativeError, e.SqlState);
        Drop();
    } else if (handleType == SQL_HANDLE_STMT) SQLFreeStmt(handle, SQL_CLOSE);   // ready for the next statement
    throw e;
}

void OdbcLink::RequireOpen() const {
    if (!Connected) throw EOleException("The connection to the server is not open");
}

SQLHSTMT OdbcStatement::For(const std::shared_ptr<OdbcLink>& link) {
    link->RequireOpen();
    if (Handle != SQL_NULL_HSTMT && Link == link && Generation == link->Generation) return Handle;
    Release();
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link->Dbc, &h)))
        link->Raise(SQL_HANDLE_DBC, link->Dbc, "A statement cannot be started on the connection");
    // ADO's default command time-out: a server that stops answering ends the statement
    // with an error after 30 seconds instead of holding the window for ever.
    SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kCommandTimeoutSeconds)), 0);
    Link = link;
    Handle = h;
    Generation = link->Generation;
    return h;
}

void OdbcStatement::Release() {
    if (Handle != SQL_NULL_HSTMT && Link && Link->Connected && Generation == Link->Generation)
        SQLFreeHandle(SQL_HANDLE_STMT, Handle);
    Handle = SQL_NULL_HSTMT;
    Link.reset();
}

// Drops the "[unixODBC][FreeTDS][SQL Server]" style prefixes that the driver manager
// and the driver put before the server's own text.
static AnsiString StripPrefixes(AnsiString text) {
    while (!text.empty() && text[0] == '[') {
        size_t close = text.find(']');
        if (close == AnsiString::npos) break;
        text.erase(0, close + 1);
    }
    return Trim(text);
}

// Replaces every occurrence of the password, in case a driver ever echoes it.
static void Scrub(AnsiString& text, const AnsiString& password) {
    if (password.size() < 3) return;   // too short to tell apart from ordinary text
    for (size_t at; (at = text.find(password)) != AnsiString::npos;) text.replace(at, password.size(), "***");
}

EOleException OdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char* fallback,
                              const AnsiString& password, bool& linkLost) {
    // The first error record (not a 01xxx warning) names the failure: SQL Server sends
    // the statement's own error first and "The statement has been terminated." after
    // it.  When that first record is the driver's own (native number 0, such as "Unable
    // to connect"), the server's reason from a later record is joined on after ": ".
    struct Record { AnsiString State, Text; int Native; };
    std::vector<Record> records;
    linkLost = false;
    for (SQLSMALLINT i = 1; i <= 32; ++i) {
        SQLWCHAR st[6] = {0};
        SQLINTEGER nat = 0;
        SQLWCHAR buf[1024];
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, st, &nat, buf, 1024, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        len = std::max<SQLSMALLINT>(0, std::min<SQLSMALLINT>(len, 1023));
        Record r{Utf16ToAnsi(std::u16string(reinterpret_cast<const char16_t*>(st), 5)),
                 StripPrefixes(Utf16ToAnsi(std::u16string(reinterpret_cast<const char16_t*>(buf), len))), nat};
        if (r.State.rfind("08", 0) == 0) linkLost = true;
        records.push_back(std::move(r));
    }
    const Record* first = nullptr;
    for (const auto& r : records)
        if (r.State.rfind("01", 0) != 0) { first = &r; break; }
    if (!first && !records.empty()) first = &records.front();
    AnsiString message = first ? first->Text : AnsiString(fallback);
    if (message.empty()) message = fallback;
    int native = first ? first->Native : 0;
    AnsiString state = first ? first->State : AnsiString();
    if (first && first->Native == 0) {
        for (const auto& r : records)
            if (&r != first && r.Native != 0 && r.State.rfind("01", 0) != 0) {
                message += ": " + r.Text;
                native = r.Native;
                break;
            }
    }
    Scrub(message, password);
    return EOleException(message, native, state);
}
