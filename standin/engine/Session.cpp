// Batches, transactions, SET options, USE and the database statements of a session.
#include <sqlite3.h>

#include "engine/EngineImpl.h"
#include "engine/Parser.h"
#include "engine/SessionImpl.h"
#include "engine/Text.h"

namespace standin {

SessionImpl::SessionImpl(EngineImpl& engine, DatabasePtr db, int spid) : engine_(engine), spid_(spid) {
    ctx_.codePage = &engine.Code();
    current_ = OpenConnection(db);
}

SessionImpl::~SessionImpl() { Close(); }

// The connection ends: its transaction is rolled back and its databases are released.
void SessionImpl::Close() {
    if (closed_) return;
    closed_ = true;
    if (tranCount_ > 0) RollbackAll();
    for (auto& [_, c] : connections_) {
        DatabasePtr db = c->db;
        c.reset();
        engine_.Databases().Release(db);
    }
    connections_.clear();
    current_ = nullptr;
}

// Opens (or finds) this session's connection to a database the caller has acquired.
Connection* SessionImpl::OpenConnection(const DatabasePtr& db) {
    auto it = connections_.find(db->id);
    if (it != connections_.end()) {
        engine_.Databases().Release(db);   // already counted by the open connection
        return it->second.get();
    }
    auto c = std::make_unique<Connection>(db, engine_.Databases().Memory());
    Connection* p = c.get();
    connections_[db->id] = std::move(c);
    return p;
}

// Closes connections to databases that are neither current nor inside the transaction.
void SessionImpl::ReleaseIdleConnections() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->second.get() != current_ && !it->second->inTransaction) {
            DatabasePtr db = it->second->db;
            it = connections_.erase(it);
            engine_.Databases().Release(db);
        } else {
            ++it;
        }
    }
}

// db.schema.table, as messages 515 and 8107 name a table.
std::string SessionImpl::QualifiedTableName(const TableInfo& t) const {
    return current_->db->name + "." + t.schema + "." + t.name;
}

std::vector<Event> SessionImpl::ExecuteBatch(const std::string& sql) { return Run(sql, nullptr); }

// sp_executesql: the same as a batch, with parameters to read.
std::vector<Event> SessionImpl::ExecuteWithParameters(const std::string& sql, const std::vector<Parameter>& params) {
    return Run(sql, &params);
}

// Parses a batch, reusing the parse of an identical text.
std::shared_ptr<const Batch> SessionImpl::Parse(const std::string& sql) {
    auto it = parsed_.find(sql);
    if (it != parsed_.end()) return it->second;
    auto batch = ParseBatch(sql);
    if (parsed_.size() > 500) parsed_.clear();
    parsed_[sql] = batch;
    return batch;
}

// The DONE of a statement; NOCOUNT drops its count.
void SessionImpl::EmitDone(bool hasCount, int64_t count) {
    Done d;
    d.hasCount = hasCount && !nocount_;
    d.count = count;
    Emit(d);
}

// An informational message (severity 0).
void SessionImpl::EmitInfo(int32_t number, uint8_t state, const std::string& text) {
    Message m;
    m.number = number;
    m.severity = 0;
    m.state = state;
    m.text = text;
    Emit(m);
}

// Runs a batch: a syntax error rejects all of it; a statement's error ends that statement,
// or the rest of the batch too when SQL Server aborts the batch for it.
std::vector<Event> SessionImpl::Run(const std::string& sql, const std::vector<Parameter>* params) {
    std::vector<Event> events;
    out_ = &events;
    params_ = params;
    auto fail = [&](const SqlError& e, int line) {
        Message m;
        m.number = e.number;
        m.severity = e.severity;
        m.state = e.state;
        m.text = e.what();
        m.line = e.line ? e.line : line;
        Emit(m);
        for (auto& f : e.follows) {
            Message x;
            x.number = f.number;
            x.severity = f.severity;
            x.state = f.state;
            x.text = f.text;
            x.line = m.line;
            Emit(x);
        }
        if (e.terminatedNote) {
            Message n;
            n.number = 3621;
            n.severity = 0;
            n.state = 0;
            n.text = "The statement has been terminated.";
            n.line = m.line;
            Emit(n);
        }
        Done d;
        d.error = true;
        Emit(d);
    };
    if (closed_) {
        fail(err::Internal("the session is closed"), 1);
        return events;
    }
    std::shared_ptr<const Batch> batch;
    try {
        batch = Parse(sql);
    } catch (const SqlError& e) {
        fail(e, 1);
        out_ = nullptr;
        return events;
    }
    for (auto& st : batch->statements) {
        try {
            Execute(*st);
        } catch (const SqlError& e) {
            fail(e, st->line);
            if (e.scope == ErrorScope::Batch) break;
        } catch (const std::exception& e) {
            fail(err::Internal(e.what()), st->line);
            break;
        }
    }
    if (events.empty() || !std::holds_alternative<Done>(events.back())) Emit(Done{});
    out_ = nullptr;
    params_ = nullptr;
    return events;
}

// Runs one statement; with FMTONLY on, only the shape of a SELECT's result goes back.
void SessionImpl::Execute(const Statement& s) {
    // A table named with its database (db.dbo.t) is worked on through this session's
    // connection to that database, for this one statement.
    bool onTable = (s.kind == StmtKind::Select && s.hasFrom) || s.kind == StmtKind::Insert || s.kind == StmtKind::Update ||
                   s.kind == StmtKind::Delete || s.kind == StmtKind::Truncate;
    std::string dbName = onTable ? s.table.Database() : std::string();
    if (!dbName.empty() && !EqualNames(dbName, current_->db->name)) {
        DatabasePtr db = engine_.Databases().Acquire(dbName);
        if (!db) throw err::InvalidObject(s.table.Written());
        Connection* home = current_;
        current_ = OpenConnection(db);
        try {
            ExecuteHere(s);
        } catch (...) {
            current_ = home;
            ReleaseIdleConnections();
            throw;
        }
        current_ = home;
        ReleaseIdleConnections();
        return;
    }
    ExecuteHere(s);
}

// Runs one statement in the current database.
void SessionImpl::ExecuteHere(const Statement& s) {
    Current().Refresh();
    if (formatOnly_ && s.kind != StmtKind::Set) {
        // Only the shape of a SELECT's result goes back; nothing else runs.
        if (s.kind != StmtKind::Select) return;
        size_t first = out_->size();
        ExecSelect(s);
        for (size_t i = first; i < out_->size(); ++i) {
            if (auto* rs = std::get_if<ResultSet>(&(*out_)[i])) rs->rows.clear();
            if (auto* d = std::get_if<Done>(&(*out_)[i])) d->count = 0;
        }
        return;
    }
    switch (s.kind) {
        case StmtKind::Select: ExecSelect(s); break;
        case StmtKind::Insert: ExecInsert(s); break;
        case StmtKind::Update: ExecUpdate(s); break;
        case StmtKind::Delete: ExecDelete(s); break;
        case StmtKind::Truncate: ExecTruncate(s); break;
        case StmtKind::CreateTable: ExecCreateTable(s); break;
        case StmtKind::AlterTable: ExecAlterTable(s); break;
        case StmtKind::CreateIndex: ExecCreateIndex(s); break;
        case StmtKind::DropTable: ExecDropTable(s); break;
        case StmtKind::DropIndex: ExecDropIndex(s); break;
        case StmtKind::CreateDatabase: ExecCreateDatabase(s); break;
        case StmtKind::DropDatabase: ExecDropDatabase(s); break;
        case StmtKind::Use: ExecUse(s); break;
        case StmtKind::Set: ExecSet(s); break;
        case StmtKind::BeginTran: MaybeBeginImplicit(); ExecBegin(); EmitDone(false, 0); break;
        case StmtKind::CommitTran: ExecCommit(); EmitDone(false, 0); break;
        case StmtKind::RollbackTran: ExecRollback(s.name); EmitDone(false, 0); break;
        case StmtKind::SaveTran: ExecSave(s.name); EmitDone(false, 0); break;
        case StmtKind::Exec:
            throw SqlError(2812, 16, 62, "Could not find stored procedure '" + s.name + "'.", ErrorScope::Statement);
    }
}

// With IMPLICIT_TRANSACTIONS ON, the first statement that touches data opens a transaction.
void SessionImpl::MaybeBeginImplicit() {
    if (implicitTransactions_ && tranCount_ == 0) ExecBegin();
}

// Under READ COMMITTED a transaction that has only read holds no lock: its reads run on
// their own, and the first write takes the file's write lock until the transaction ends.
void SessionImpl::Atomic(bool write, const std::function<void()>& body) {
    MaybeBeginImplicit();
    Connection& c = Current();
    if (tranCount_ > 0 && (write || c.inTransaction)) {
        if (!c.inTransaction) {
            c.Exec("BEGIN IMMEDIATE");
            c.inTransaction = true;
        }
        c.Run("SAVEPOINT standin_statement");
        c.Refresh();
        try {
            body();
            c.Run("RELEASE standin_statement");
        } catch (...) {
            c.Run("ROLLBACK TO standin_statement");
            c.Run("RELEASE standin_statement");
            throw;
        }
    } else if (write) {
        c.Exec("BEGIN IMMEDIATE");
        try {
            c.Refresh();
            body();
            c.Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(c.handle, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } else {
        body();
    }
}

// BEGIN TRANSACTION: the outermost one gets an id and an ENVCHANGE.
void SessionImpl::ExecBegin() {
    if (tranCount_++ == 0) {
        transactionId_ = engine_.NewTransactionId();
        EnvChange e;
        e.kind = EnvChange::BeginTransaction;
        e.transactionId = transactionId_;
        Emit(e);
    }
}

// COMMIT: only the outermost one commits.
void SessionImpl::ExecCommit() {
    if (tranCount_ == 0) throw err::CommitWithoutBegin();
    if (--tranCount_ > 0) return;
    uint64_t id = transactionId_;
    CommitAll();
    EnvChange e;
    e.kind = EnvChange::CommitTransaction;
    e.transactionId = id;
    Emit(e);
}

// ROLLBACK: to a savepoint of that name, else the whole transaction.
void SessionImpl::ExecRollback(const std::string& name) {
    if (tranCount_ == 0) throw err::RollbackWithoutBegin();
    for (size_t i = savepoints_.size(); i-- > 0;) {
        if (!name.empty() && EqualNames(savepoints_[i], name)) {
            if (current_->inTransaction) current_->Exec("ROLLBACK TO \"u_" + FoldCase(name) + "\"");
            savepoints_.resize(i + 1);
            current_->CatalogChanged();
            return;
        }
    }
    uint64_t id = transactionId_;
    RollbackAll();
    EnvChange e;
    e.kind = EnvChange::RollbackTransaction;
    e.transactionId = id;
    Emit(e);
}

// SAVE TRANSACTION name.
void SessionImpl::ExecSave(const std::string& name) {
    if (tranCount_ == 0)
        throw SqlError(628, 16, 0, "Cannot issue SAVE TRANSACTION when there is no active transaction.");
    Connection& c = Current();
    if (!c.inTransaction) {
        c.Exec("BEGIN IMMEDIATE");
        c.inTransaction = true;
    }
    c.Exec("SAVEPOINT \"u_" + FoldCase(name) + "\"");
    savepoints_.push_back(name);
}

// Commits the transaction on every file it touched.
void SessionImpl::CommitAll() {
    for (auto& [_, c] : connections_) {
        if (!c->inTransaction) continue;
        c->Exec("COMMIT");
        c->inTransaction = false;
        if (c->ddlInTransaction) c->CatalogChanged();
        c->ddlInTransaction = false;
    }
    tranCount_ = 0;
    transactionId_ = 0;
    savepoints_.clear();
    ReleaseIdleConnections();
}

// Rolls the transaction back on every file it touched.
void SessionImpl::RollbackAll() {
    for (auto& [_, c] : connections_) {
        if (!c->inTransaction) continue;
        sqlite3_exec(c->handle, "ROLLBACK", nullptr, nullptr, nullptr);
        c->inTransaction = false;
        c->CatalogChanged();
        c->ddlInTransaction = false;
    }
    tranCount_ = 0;
    transactionId_ = 0;
    savepoints_.clear();
    ReleaseIdleConnections();
}

// Transaction-manager requests answer with the ENVCHANGE and a DONE.
std::vector<Event> SessionImpl::BeginTransaction() {
    std::vector<Event> events;
    out_ = &events;
    ExecBegin();
    Emit(Done{});
    out_ = nullptr;
    return events;
}

// Transaction-manager commit.
std::vector<Event> SessionImpl::CommitTransaction() {
    return Run("COMMIT TRANSACTION", nullptr);
}

// Transaction-manager rollback.
std::vector<Event> SessionImpl::RollbackTransaction() {
    return Run("ROLLBACK TRANSACTION", nullptr);
}

// USE: the database becomes current; SQL Server answers with ENVCHANGE and INFO 5701.
void SessionImpl::ExecUse(const Statement& s) {
    DatabasePtr db = engine_.Databases().Acquire(s.name);
    if (!db) throw err::DatabaseMissing(s.name);
    std::string old = current_->db->name;
    current_ = OpenConnection(db);
    ReleaseIdleConnections();
    EnvChange e;
    e.kind = EnvChange::Database;
    e.newValue = current_->db->name;
    e.oldValue = old;
    Emit(e);
    EmitInfo(5701, 1, "Changed database context to '" + current_->db->name + "'.");
    EmitDone(false, 0);
}

// CREATE DATABASE; not inside a transaction (226).
void SessionImpl::ExecCreateDatabase(const Statement& s) {
    if (tranCount_ > 0) throw err::NotInMultiStatementTransaction("CREATE DATABASE");
    engine_.Databases().Create(s.name);
    EmitDone(false, 0);
}

// DROP DATABASE; not inside a transaction, not while in use.
void SessionImpl::ExecDropDatabase(const Statement& s) {
    if (tranCount_ > 0) throw err::NotInMultiStatementTransaction("DROP DATABASE");
    for (auto& name : s.names) {
        DatabasePtr db = engine_.Databases().Find(name);
        if (s.ifExists && !db) continue;
        engine_.Databases().Drop(name, db && connections_.count(db->id));
        engine_.ForgetDatabase(db->id);
    }
    EmitDone(false, 0);
}

// The login's language sets the date order and the first day of the week.
void SessionImpl::SetLanguage(const std::string& language, std::vector<Event>* events) {
    std::string l = FoldCase(language);
    std::string name;
    if (l == "us_english" || l == "english") { name = "us_english"; ctx_.dateOrder = DateOrder::MDY; dateFirst_ = 7; }
    else if (l == "british") { name = "British"; ctx_.dateOrder = DateOrder::DMY; dateFirst_ = 1; }
    else if (l == "deutsch" || l == "german") { name = "Deutsch"; ctx_.dateOrder = DateOrder::DMY; dateFirst_ = 1; }
    else if (l == "čeština" || l == "czech") { name = "čeština"; ctx_.dateOrder = DateOrder::DMY; dateFirst_ = 1; }
    else if (l == "français" || l == "french") { name = "Français"; ctx_.dateOrder = DateOrder::DMY; dateFirst_ = 1; }
    else
        throw SqlError(2737, 16, 1, "SET LANGUAGE failed because '" + language +
                                        "' is not an official language name or it is being used as an alias.");
    std::string old = language_;
    language_ = name;
    if (events) {
        EnvChange e;
        e.kind = EnvChange::Language;
        e.newValue = name;
        e.oldValue = events->empty() ? "" : old;
        events->push_back(e);
        Message m;
        m.number = 5703;
        m.severity = 0;
        m.state = 1;
        m.text = "Changed language setting to " + name + ".";
        events->push_back(m);
    }
}

// SET statements answer nothing of their own (no DONE), as SQL Server does.
void SessionImpl::ExecSet(const Statement& s) {
    const std::string& o = s.name;
    if (o == "IDENTITY_INSERT") { ExecIdentityInsert(s); return; }
    if (o == "DATEFORMAT") {
        DateOrder order;
        if (!ParseDateOrder(s.value, order))
            throw SqlError(2741, 16, 1, "SET DATEFORMAT date order '" + s.value + "' is invalid.");
        ctx_.dateOrder = order;
        return;
    }
    if (o == "DATEFIRST") {
        int v = std::atoi(s.value.c_str());
        if (v < 1 || v > 7)
            throw SqlError(2740, 16, 1, "SET DATEFIRST " + s.value + " is out of range.");
        dateFirst_ = v;
        return;
    }
    if (o == "LANGUAGE") { SetLanguage(s.value, out_); return; }
    if (o == "TEXTSIZE" || o == "LOCK_TIMEOUT" || o == "ROWCOUNT" || o == "DEADLOCK_PRIORITY" ||
        o == "QUERY_GOVERNOR_COST_LIMIT" || o == "CONTEXT_INFO" || o == "TRANSACTION" || o == "STATISTICS")
        return;
    static const char* known[] = {
        "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON", "ANSI_NULL_DFLT_OFF", "ANSI_DEFAULTS",
        "ARITHABORT", "ARITHIGNORE", "CONCAT_NULL_YIELDS_NULL", "CURSOR_CLOSE_ON_COMMIT", "QUOTED_IDENTIFIER",
        "NUMERIC_ROUNDABORT", "XACT_ABORT", "NOCOUNT", "IMPLICIT_TRANSACTIONS", "FMTONLY", "NOEXEC", "PARSEONLY",
        "SHOWPLAN_ALL", "SHOWPLAN_TEXT", "SHOWPLAN_XML", "FORCEPLAN", "NO_BROWSETABLE", "REMOTE_PROC_TRANSACTIONS",
        "FIPS_FLAGGER", "OFFSETS"};
    for (auto& n : s.names) {
        bool ok = false;
        for (const char* k : known) if (n == k) ok = true;
        if (!ok) throw err::UnknownSetOption(n);
    }
    for (auto& n : s.names) {
        if (n == "NOCOUNT") nocount_ = s.enable;
        else if (n == "IMPLICIT_TRANSACTIONS") implicitTransactions_ = s.enable;
        else if (n == "ANSI_DEFAULTS") implicitTransactions_ = s.enable;
        else if (n == "FMTONLY") formatOnly_ = s.enable;
    }
}

// SET IDENTITY_INSERT: one table per session may take explicit identity values.
void SessionImpl::ExecIdentityInsert(const Statement& s) {
    TablePtr t = ResolveTable(s.table, false);
    if (!t) throw err::ObjectNotFound(s.table.Written());
    if (t->identity < 0) throw err::IdentityNoProperty(s.table.Written());
    int32_t db = current_->db->id;
    bool same = identityInsertDb_ == db && identityInsertTable_ == t->id;
    if (s.enable) {
        if (identityInsertTable_ != 0 && !same)
            throw err::IdentityInsertAlreadyOn(identityInsertName_, s.table.Written());
        identityInsertDb_ = db;
        identityInsertTable_ = t->id;
        identityInsertName_ = QualifiedTableName(*t);
    } else if (same) {
        identityInsertDb_ = 0;
        identityInsertTable_ = 0;
        identityInsertName_.clear();
    }
}

}  // namespace standin
