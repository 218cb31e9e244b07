// TADOConnection over one ODBC connection: the data link read at every Open, the
// connection string reported without the password, Execute, and transactions.
#include "AdoImpl.h"
#include "../datalink/DataLink.h"
#include "../datalink/InitStringItems.h"

TADOConnection::TADOConnection() : FImpl(std::make_unique<Impl>()) {}

TADOConnection::~TADOConnection() {
    FImpl->ExecStatement.Release();
    FImpl->Link->Drop();
}

// While connected, the data link's init string without its password: what a test for
// a LocalDB data source looks at, and nothing that could leak the login.
AnsiString TADOConnection::ConnectionString() const {
    return FImpl->Link->Connected ? FImpl->ReportedInitString : FImpl->ConnectionString;
}

void TADOConnection::SetConnectionString(const AnsiString& value) {
    if (FImpl->Link->Connected) throw EDatabaseError("The connection string cannot be changed while the connection is open");
    FImpl->ConnectionString = value;
}

// The init string that the connection string stands for: a "File Name" item is read
// from its data-link file now (every Open reads it anew), and any other items of the
// connection string are added over it.
static AnsiString ResolveInitString(const AnsiString& connectionString) {
    auto items = SplitInitString(connectionString);
    AnsiString fileName;
    for (const auto& item : items)
        if (SameKey(item.Key, "File Name")) fileName = item.Value;
    if (fileName.empty()) return connectionString;
    AnsiString init = ReadDataLinkInitString(fileName);
    for (const auto& item : items)
        if (!SameKey(item.Key, "File Name")) init += ";" + connectionString.substr(item.Begin, item.End - item.Begin);
    return init;
}

// The login time-out of the link ("Connect Timeout", seconds), 15 as OLE DB's default.
static SQLULEN LoginTimeout(const TDataLink& link) {
    int seconds = 15;
    AnsiString v = Trim(link.Get("Connect Timeout"));
    if (!v.empty() && TryStrToInt(v, seconds) && seconds >= 0) return static_cast<SQLULEN>(seconds);
    return 15;
}

void TADOConnection::Open() {
    OdbcLink& link = *FImpl->Link;
    if (link.Connected) return;
    if (Trim(FImpl->ConnectionString).empty()) throw EDatabaseError("No connection string is set");
    AnsiString init = ResolveInitString(FImpl->ConnectionString);
    TDataLink settings = TDataLink::ParseInitString(init);
    AnsiString odbc = OdbcConnectionString(settings);

    link.Drop();
    link.Password = settings.Get("Password");
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, OdbcEnvironment(), &link.Dbc))) {
        link.Dbc = SQL_NULL_HDBC;
        throw EOleException("The ODBC driver manager cannot make a connection");
    }
    SQLSetConnectAttr(link.Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(LoginTimeout(settings)), 0);
    bool odbcTrusted = odbc.find(";Trusted_Connection=Yes") != AnsiString::npos;
    std::u16string wide = AnsiToUtf16(odbc);
    SQLRETURN rc = SQLDriverConnectW(link.Dbc, nullptr, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                     static_cast<SQLSMALLINT>(wide.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::fill(wide.begin(), wide.end(), u'\0');
    std::fill(odbc.begin(), odbc.end(), '\0');
    if (!SQL_SUCCEEDED(rc)) {
        bool lost = false;
        EOleException e = OdbcDiagnostics(SQL_HANDLE_DBC, link.Dbc, "The connection to the server failed", link.Password, lost);
        link.Drop();
        // A trusted login is Kerberos here: without a ticket the driver says only that it
        // could not connect.
        if (odbcTrusted)
            e = EOleException(e.Message() + " (the data link asks for a trusted login, which needs a Kerberos ticket "
                              "on this computer; or give User ID and Password in the data link)", e.NativeError, e.SqlState);
        throw e;
    }
    link.Connected = true;
    FImpl->ReportedInitString = InitStringWithoutPassword(init);
}

void TADOConnection::Close() {
    FImpl->ExecStatement.Release();
    FImpl->Link->Drop();
}

bool TADOConnection::Connected() const { return FImpl->Link->Connected; }

// Runs a command text and discards whatever it returns, every result of the batch
// included, so that an error in a later statement of the batch is not lost.
void TADOConnection::Execute(const AnsiString& commandText) {
    auto& link = FImpl->Link;
    SQLHSTMT stmt = FImpl->ExecStatement.For(link);
    AnsiToUtf16Into(commandText, FImpl->TextBuffer);
    SQLRETURN rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(FImpl->TextBuffer.data()),
                                  static_cast<SQLINTEGER>(FImpl->TextBuffer.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) link->Raise(SQL_HANDLE_STMT, stmt, "The statement failed");
    DrainResults(stmt, *link);
}

// A transaction: autocommit off until CommitTrans or RollbackTrans.
void TADOConnection::BeginTrans() {
    OdbcLink& link = *FImpl->Link;
    link.RequireOpen();
    if (link.InTransaction) throw EOleException("A transaction is already open on this connection");
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(link.Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        link.Raise(SQL_HANDLE_DBC, link.Dbc, "The transaction cannot begin");
    link.InTransaction = true;
}

// Ends the transaction with `completion`, then autocommit on again.  When the end
// fails, the transaction counts as still open, so that Close rolls it back.
static void EndTransaction(OdbcLink& link, SQLSMALLINT completion) {
    link.RequireOpen();
    if (!link.InTransaction) throw EOleException("No transaction is open on this connection");
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, link.Dbc, completion)))
        link.Raise(SQL_HANDLE_DBC, link.Dbc, "The transaction cannot end");
    link.InTransaction = false;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(link.Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
        link.Raise(SQL_HANDLE_DBC, link.Dbc, "Autocommit cannot be restored");
}

void TADOConnection::CommitTrans() { EndTransaction(*FImpl->Link, SQL_COMMIT); }
void TADOConnection::RollbackTrans() { EndTransaction(*FImpl->Link, SQL_ROLLBACK); }
bool TADOConnection::InTransaction() const { return FImpl->Link->InTransaction; }

void TADOCommand::Execute() {
    if (!Connection) throw EDatabaseError("The command has no connection");
    Connection->Execute(CommandText);
}
