// Early placeholder of the ADO layer so that others can link; filled in next.
#include "ADODB.h"

struct TADOConnection::Impl { AnsiString connectionString; };
struct TADOQuery::Impl {};

TADOConnection::TADOConnection() : FImpl(std::make_unique<Impl>()) {}
TADOConnection::~TADOConnection() = default;
AnsiString TADOConnection::ConnectionString() const { return FImpl->connectionString; }
void TADOConnection::SetConnectionString(const AnsiString& value) { FImpl->connectionString = value; }
void TADOConnection::Open() { throw EOleException("not implemented yet"); }
void TADOConnection::Close() {}
bool TADOConnection::Connected() const { return false; }
void TADOConnection::Execute(const AnsiString&) { throw EOleException("not implemented yet"); }
void TADOConnection::BeginTrans() {}
void TADOConnection::CommitTrans() {}
void TADOConnection::RollbackTrans() {}
bool TADOConnection::InTransaction() const { return false; }

void TADOCommand::Execute() { Connection->Execute(CommandText); }

TParameter& TParameters::ParamByName(const AnsiString& name) {
    for (auto& p : FItems)
        if (p.Name == name) return p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}
void TParameters::Rebuild(const std::vector<AnsiString>& names) {
    FItems.clear();
    for (const auto& n : names) FItems.push_back(TParameter{n, ftUnknown, Variant{}});
}

static const AnsiString kEmpty;
const AnsiString& TADOField::FieldName() const { return kEmpty; }
bool TADOField::IsNull() const { return true; }
AnsiString TADOField::AsString() const { return ""; }
int TADOField::AsInteger() const { return 0; }
double TADOField::AsFloat() const { return 0; }
Variant TADOField::AsVariant() const { return {}; }

TADOQuery::TADOQuery(TADOConnection* connection) : Connection(connection), FImpl(std::make_unique<Impl>()) {}
TADOQuery::~TADOQuery() = default;
static TParameters gNoParameters;
TParameters& TADOQuery::Parameters() { return gNoParameters; }
void TADOQuery::Open() { throw EOleException("not implemented yet"); }
void TADOQuery::ExecSQL() { throw EOleException("not implemented yet"); }
void TADOQuery::Close() {}
bool TADOQuery::Active() const { return false; }
void TADOQuery::First() {}
void TADOQuery::Next() {}
bool TADOQuery::Eof() const { return true; }
int TADOQuery::RecordCount() const { return 0; }
int TADOQuery::FieldCount() const { return 0; }
TADOField& TADOQuery::FieldByName(const AnsiString& name) { throw EDatabaseError("Field '" + name + "' not found"); }
TADOField& TADOQuery::Fields(int) { throw EListError("List index out of bounds"); }
