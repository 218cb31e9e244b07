// A connection's session: runs batches statement by statement with SQL Server's rules.
// The methods are spread over several files by statement family:
//   Session.cpp (batches, transactions, SET, USE, databases), Eval.cpp (expressions),
//   Query.cpp (SELECT and the catalogue views), Dml.cpp (INSERT, UPDATE, DELETE, TRUNCATE),
//   Ddl.cpp (CREATE / ALTER / DROP TABLE and INDEX).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/Ast.h"
#include "engine/Connection.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Values.h"

namespace standin {

class EngineImpl;

// The rows a statement reads: column descriptions and values, with SQLite row ids for
// stored tables.
struct RowSource {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    std::vector<int64_t> rowids;
    std::string tableName;   // for qualified column names
    std::string alias;
    TablePtr table;          // set for stored tables
};

class SessionImpl final : public Session {
public:
    SessionImpl(EngineImpl& engine, DatabasePtr db, int spid);
    ~SessionImpl() override;

    std::vector<Event> ExecuteBatch(const std::string& sql) override;
    std::vector<Event> ExecuteWithParameters(const std::string& sql, const std::vector<Parameter>& params) override;
    std::vector<Event> BeginTransaction() override;
    std::vector<Event> CommitTransaction() override;
    std::vector<Event> RollbackTransaction() override;
    uint64_t TransactionId() const override { return transactionId_; }
    std::string CurrentDatabase() const override { return current_ ? current_->db->name : std::string(); }
    void Close() override;

    // Used by Engine::Connect to set the login's language.
    void SetLanguage(const std::string& language, std::vector<Event>* events);

private:
    // ----- Session.cpp -----
    std::vector<Event> Run(const std::string& sql, const std::vector<Parameter>* params);
    std::shared_ptr<const Batch> Parse(const std::string& sql);
    void Execute(const Statement& s);
    void ExecuteHere(const Statement& s);
    void Emit(Event e) { out_->push_back(std::move(e)); }
    void EmitDone(bool hasCount, int64_t count);
    void EmitInfo(int32_t number, uint8_t state, const std::string& text);
    void ExecUse(const Statement& s);
    void ExecSet(const Statement& s);
    void ExecIdentityInsert(const Statement& s);
    void ExecCreateDatabase(const Statement& s);
    void ExecDropDatabase(const Statement& s);
    void ExecBegin();
    void ExecCommit();
    void ExecRollback(const std::string& name);
    void ExecSave(const std::string& name);
    void CommitAll();
    void RollbackAll();
    void MaybeBeginImplicit();
    // Runs one statement that touches stored data atomically: inside a user transaction as a
    // savepoint, otherwise as its own SQLite transaction.
    void Atomic(bool write, const std::function<void()>& body);
    Connection& Current() { return *current_; }
    Connection* OpenConnection(const DatabasePtr& db);
    void ReleaseIdleConnections();
    ConvertContext Ctx() const { return ctx_; }
    std::string QualifiedTableName(const TableInfo& t) const;   // db.dbo.name

    // ----- Eval.cpp -----
    Value Eval(const Expr& e, const std::vector<Value>* row);
    int EvalCondition(const Expr& e, const std::vector<Value>* row);   // 1, 0, -1 unknown
    TypeInfo TypeOf(const Expr& e, const RowSource* src);
    void Bind(Expr& e, const RowSource* src);
    Value SystemVariable(const Expr& e);
    Value Function(const Expr& e, const std::vector<Value>* row);
    const Parameter* FindParameter(const std::string& name) const;
    bool HasAggregate(const Expr& e) const;

    // ----- Query.cpp -----
    void ExecSelect(const Statement& s);
    RowSource LoadSource(const ObjectName& name, const std::string& alias, bool withRows);
    void LoadRows(Connection& c, const TableInfo& t, RowSource& src);
    RowSource SystemView(const ObjectName& name, bool& found);
    TablePtr ResolveTable(const ObjectName& name, bool throwIfMissing = true);

    // ----- Dml.cpp -----
    void ExecInsert(const Statement& s);
    void ExecUpdate(const Statement& s);
    void ExecDelete(const Statement& s);
    void ExecTruncate(const Statement& s);
    int64_t NextIdentity(const TableInfo& t);
    void CurrentIdentity(const TableInfo& t, int64_t& current, bool& used);
    void StoreIdentity(const TableInfo& t, int64_t value);
    void NoteExplicitIdentity(const TableInfo& t, int64_t value);
    void InsertRow(const TableInfo& t, const std::vector<Value>& row);
    void CheckNullKeys(const TableInfo& t, const std::vector<Value>& row, int64_t rowid);
    void CheckForeignKeys(const TableInfo& t, const std::vector<Value>& row, const char* verb,
                          const std::vector<bool>* changed);
    void CheckReferences(const TableInfo& t, const std::vector<Value>& oldRow, const char* verb,
                         const std::vector<bool>* changed);
    void CheckChecks(const TableInfo& t, const std::vector<Value>& row, const char* verb);
    Value DefaultFor(const ColumnInfo& c);
    void RaiseDuplicate(const TableInfo& t, const std::vector<Value>& row, const char* sqliteMessage);

    // ----- Ddl.cpp -----
    void ExecCreateTable(const Statement& s);
    void ExecAlterTable(const Statement& s);
    void ExecCreateIndex(const Statement& s);
    void ExecDropTable(const Statement& s);
    void ExecDropIndex(const Statement& s);
    void AddKey(TableInfo& t, const KeyDef& k, Catalog& cat);
    void AddForeignKey(TableInfo& t, const ForeignKeyDef& f, Catalog& cat, bool validate);
    void CreateStorage(const TableInfo& t);

    EngineImpl& engine_;
    int spid_;
    std::map<int32_t, std::unique_ptr<Connection>> connections_;
    Connection* current_ = nullptr;

    ConvertContext ctx_;
    int dateFirst_ = 7;
    std::string language_ = "us_english";
    bool nocount_ = false;
    bool implicitTransactions_ = false;
    bool formatOnly_ = false;   // SET FMTONLY ON: describe results, change nothing
    int32_t identityInsertDb_ = 0;
    int64_t identityInsertTable_ = 0;
    std::string identityInsertName_;

    int tranCount_ = 0;
    uint64_t transactionId_ = 0;
    std::vector<std::string> savepoints_;
    std::optional<Value> lastIdentity_;
    int64_t rowCount_ = 0;

    std::unordered_map<std::string, std::shared_ptr<const Batch>> parsed_;
    const std::vector<Parameter>* params_ = nullptr;
    std::vector<Event>* out_ = nullptr;
    bool closed_ = false;
};

}  // namespace standin
