// Stand-in for the ODBC layer while the real one is not in the tree: every connect fails.
#include "platform/ado/ADODB.h"

struct TADOConnection::Impl { AnsiString connectionString; };
struct TADOQuery::Impl {};

TADOConnection::TADOConnection() : FImpl(std::make_unique<Impl>()) {}
TADOConnection::~TADOConnection() = default;
AnsiString TADOConnection::ConnectionString() const { return FImpl->connectionString; }
void TADOConnection::SetConnectionString(const AnsiString& value) { FImpl->connectionString = value; }
void TADOConnection::Open() { throw EOleException("the ODBC layer is not built yet"); }
void TADOConnection::Close() {}
bool TADOConnection::Connected() const { return false; }
void TADOConnection::Execute(const AnsiString&) { throw EOleException("not connected"); }
void TADOConnection::BeginTrans() { throw EOleException("not connected"); }
void TADOConnection::CommitTrans() { throw EOleException("not connected"); }
void TADOConnection::RollbackTrans() {}
bool TADOConnection::InTransaction() const { return false; }

TADOQuery::TADOQuery(TADOConnection* connection) : Connection(connection) {}
TADOQuery::~TADOQuery() = default;
void TADOQuery::Open() { throw EOleException("not connected"); }
void TADOQuery::ExecSQL() { throw EOleException("not connected"); }
void TADOQuery::Close() {}
bool TADOQuery::Active() const { return false; }
void TADOQuery::First() {}
void TADOQuery::Next() {}
bool TADOQuery::Eof() const { return true; }
int TADOQuery::RecordCount() const { return 0; }
int TADOQuery::FieldCount() const { return 0; }
TADOField& TADOQuery::Fields(int) { throw EListError("no fields"); }
TADOField& TADOQuery::FieldByName(const AnsiString& name) { throw EDatabaseError("Field '" + name + "' not found"); }
AnsiString TADOField::AsString() const { return ""; }
