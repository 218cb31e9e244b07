// One session's SQLite connection to one database file, with its cached prepared
// statements and its cached view of the catalogue.
#pragma once
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "engine/Catalog.h"
#include "engine/Registry.h"

namespace standin {

class Connection {
public:
    Connection(DatabasePtr db, bool memoryMode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A prepared statement for this SQL, kept for reuse; reset it after use (StatementUse).
    sqlite3_stmt* Prepare(const std::string& sql);
    void Exec(const std::string& sql);
    // Runs one statement through the statement cache (for the frequent savepoint statements).
    void Run(const std::string& sql);
    // The catalogue as this connection saw it at the start of the statement.
    Catalog& GetCatalog();
    void Refresh();
    // Marks the catalogue changed for every session (after DDL, and when DDL is undone).
    void CatalogChanged();

    sqlite3* handle = nullptr;
    DatabasePtr db;
    bool inTransaction = false;     // a user transaction has begun on this file
    bool ddlInTransaction = false;  // ... and changed the catalogue

private:
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    Catalog catalog_;
    uint64_t catalogVersion_ = 0;
};

// Resets a cached statement when it goes out of scope.
struct StatementUse {
    sqlite3_stmt* st;
    explicit StatementUse(sqlite3_stmt* s) : st(s) {}
    ~StatementUse() { sqlite3_reset(st); sqlite3_clear_bindings(st); }
};

// Steps a statement; a lock that cannot be had within the busy timeout is error 1222.
int Step(sqlite3_stmt* st);
void BindValue(sqlite3_stmt* st, int index, const Value& v);
Value ReadValue(sqlite3_stmt* st, int column, const TypeInfo& type);

}  // namespace standin
