// The catalogue of one database: its tables with their columns, identity, defaults, keys,
// indexes, foreign keys and checks.  Kept in the database's own SQLite file (table
// standin_tables, one serialised definition per table) and cached by each connection.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ast.h"

struct sqlite3;

namespace standin {

struct ColumnInfo {
    std::string name;
    std::string storage;      // column name in the SQLite table
    TypeInfo type;
    bool nullable = true;
    bool identity = false;
    std::string defaultName, defaultText;
    std::shared_ptr<Expr> defaultExpr;   // parsed on load
};

struct KeyInfo {
    std::string name;
    bool primary = false;
    bool clustered = false;
    std::vector<int> columns;
    std::string storage;      // the SQLite unique index
};

struct IndexInfo {
    std::string name;
    bool unique = false;
    std::vector<int> columns;
    std::string storage;
};

struct ForeignKeyInfo {
    std::string name;
    std::vector<int> columns;
    int64_t refTable = 0;
    std::vector<int> refColumns;
    bool enabled = true;
    bool cascadeDelete = false;
};

struct CheckInfo {
    std::string name, column, text;
    bool enabled = true;
    std::shared_ptr<Expr> expr;
};

struct TableInfo {
    int64_t id = 0;
    std::string schema = "dbo";
    std::string name;
    int32_t createDays = 0;
    int64_t createTicks = 0;
    std::vector<ColumnInfo> columns;
    int identity = -1;
    int64_t seed = 1, increment = 1;
    int nextStorage = 0;      // the next free SQLite column number
    std::vector<KeyInfo> keys;
    std::vector<IndexInfo> indexes;
    std::vector<ForeignKeyInfo> foreignKeys;
    std::vector<CheckInfo> checks;

    std::string Storage() const { return "t" + std::to_string(id); }
    mutable std::string insertSql;   // built on first use: INSERT of all columns
    std::string Qualified() const { return schema + "." + name; }
    int FindColumn(const std::string& column) const;
    std::string Serialise() const;
    static std::shared_ptr<TableInfo> Deserialise(int64_t id, const std::string& text);
};

using TablePtr = std::shared_ptr<TableInfo>;

struct Catalog {
    std::vector<TablePtr> tables;
    std::unordered_map<std::string, TablePtr> byName;   // folded name
    std::unordered_map<int64_t, TablePtr> byId;

    TablePtr Find(const std::string& name) const;
    TablePtr FindById(int64_t id) const;
    // Whether any table or constraint of the database has this name.
    bool ObjectNameTaken(const std::string& name) const;
    void Add(TablePtr t);
};

// Creates the catalogue's own tables in a fresh database file.
void CreateCatalogTables(sqlite3* db);
// Reads the whole catalogue from the connection's view of the file.
Catalog LoadCatalog(sqlite3* db);
// Writes one table's definition (insert or replace).
void SaveTable(sqlite3* db, const TableInfo& t);
void DeleteTable(sqlite3* db, int64_t id);
// The SQLite declaration of a column for its SQL Server type.
std::string StorageDeclaration(const TypeInfo& t);

}  // namespace standin
