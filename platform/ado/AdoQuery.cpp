// TADOQuery: the statement lines, the parameter list rebuilt from them, ExecSQL, and
// Open with the whole result held in memory (a client-side cursor, so RecordCount is
// exact and the connection is free again at once).
#include "AdoImpl.h"
#include "../datalink/InitStringItems.h"

TADOQuery::TADOQuery(TADOConnection* connection) : Connection(connection), FImpl(std::make_unique<Impl>()) {
    // A new text closes the result and makes the parameter list stale; the list is
    // rebuilt when it is next needed, so a text built line by line is parsed once.
    SQL.OnChange = [this] {
        FImpl->TextChanged = true;
        if (FImpl->Active) Close();
    };
}

TADOQuery::~TADOQuery() { SQL.OnChange = nullptr; }

// Brings the parse and the parameter list up to date with the lines.  The last parse
// is kept, so assigning the same text for every row costs one comparison.
static void Refresh(TADOQuery::Impl& q, const TStringList& sql) {
    if (!q.TextChanged) return;
    q.Text.clear();
    for (const auto& line : sql.Lines()) {
        q.Text += line;
        q.Text += "\r\n";
    }
    if (!q.Parsed || q.Text != q.ParsedText) {
        AnsiString odbc;
        ParsePlaceholders(q.Text, q.Names, q.Positions, odbc);
        AnsiToUtf16Into(odbc, q.OdbcText);
        q.ParsedText = q.Text;
        q.Parsed = true;
    }
    q.Params.Rebuild(q.Names);
    q.TextChanged = false;
}

TParameters& TADOQuery::Parameters() {
    Refresh(*FImpl, SQL);
    return FImpl->Params;
}

// The connection's shared link, opening the connection first when `open` allows it.
static std::shared_ptr<OdbcLink> LinkOf(TADOConnection* connection, bool open) {
    if (!connection) throw EDatabaseError("The query has no connection");
    if (open && !connection->Connected()) connection->Open();
    return connection->impl()->Link;
}

// Runs the statement; no result is expected and any is discarded.  A closed connection
// is an error here rather than opened anew: after a lost connection the rows of a table
// copy must not go on in a fresh session, outside the transaction they belonged to.
void TADOQuery::ExecSQL() {
    Refresh(*FImpl, SQL);
    if (FImpl->Active) Close();
    auto link = LinkOf(Connection, false);
    ExecuteWithParameters(*FImpl, link);
    DrainResults(FImpl->Statement.Handle, *link);
}

// Runs the statement and reads its first result set whole.  A closed connection is
// opened with the connection string it holds, as the dataset of the original does.
void TADOQuery::Open() {
    Refresh(*FImpl, SQL);
    if (FImpl->Active) Close();
    auto link = LinkOf(Connection, true);
    ExecuteWithParameters(*FImpl, link);
    FetchWholeResult(*FImpl, FImpl->Statement.Handle, *link);
    FImpl->Fields.clear();
    for (int i = 0; i < static_cast<int>(FImpl->Columns.size()); ++i) FImpl->Fields.push_back(TADOField(this, i));
    FImpl->Active = true;
    FImpl->Current = 0;
}

void TADOQuery::Close() {
    FImpl->Active = false;
    FImpl->Columns.clear();
    FImpl->Cells.clear();
    FImpl->Fields.clear();
    FImpl->RowCount = 0;
    FImpl->Current = 0;
}

bool TADOQuery::Active() const { return FImpl->Active; }

static void RequireActive(const TADOQuery::Impl& q) {
    if (!q.Active) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TADOQuery::First() {
    RequireActive(*FImpl);
    FImpl->Current = 0;
}

void TADOQuery::Next() {
    RequireActive(*FImpl);
    if (FImpl->Current < FImpl->RowCount) ++FImpl->Current;
}

bool TADOQuery::Eof() const { return !FImpl->Active || FImpl->Current >= FImpl->RowCount; }

int TADOQuery::RecordCount() const {
    RequireActive(*FImpl);
    return FImpl->RowCount;
}

int TADOQuery::FieldCount() const { return static_cast<int>(FImpl->Columns.size()); }

TADOField& TADOQuery::FieldByName(const AnsiString& name) {
    RequireActive(*FImpl);
    for (size_t i = 0; i < FImpl->Columns.size(); ++i)
        if (SameKey(FImpl->Columns[i].Name, name)) return FImpl->Fields[i];
    throw EDatabaseError("Field '" + name + "' not found");
}

TADOField& TADOQuery::Fields(int index) {
    RequireActive(*FImpl);
    if (index < 0 || index >= static_cast<int>(FImpl->Fields.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FImpl->Fields[index];
}
