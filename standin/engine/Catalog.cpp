// The per-database catalogue and its storage in the database file.
#include "engine/Catalog.h"

#include <sqlite3.h>

#include <sstream>

#include "engine/Errors.h"
#include "engine/Parser.h"
#include "engine/Text.h"
#include "engine/Values.h"

namespace standin {

namespace {

// Escapes a field so that tabs and line breaks separate fields and records.
std::string Esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\\') o += "\\\\";
        else if (c == '\t') o += "\\t";
        else if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else o += c;
    }
    return o;
}

// Undoes Esc.
std::string Unesc(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            o += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            o += s[i];
        }
    }
    return o;
}

// Splits a record into its fields.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == sep) { out.push_back(cur); cur.clear(); }
        else cur += c;
    }
    out.push_back(cur);
    return out;
}

// Column positions as "0,2,5".
std::string Ints(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// Reads positions written by Ints.
std::vector<int> ParseInts(const std::string& s) {
    std::vector<int> v;
    if (s.empty()) return v;
    for (auto& p : Split(s, ',')) v.push_back(std::stoi(p));
    return v;
}

// Runs catalogue SQL that must not fail.
void Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string m = msg ? msg : "?";
        sqlite3_free(msg);
        throw err::Internal(m);
    }
}

// Parses a stored default or check; a text that no longer parses is ignored.
std::shared_ptr<Expr> ParseStored(const std::string& text) {
    if (text.empty()) return nullptr;
    try {
        return std::shared_ptr<Expr>(ParseExpression(text).release());
    } catch (const SqlError&) {
        return nullptr;
    }
}

}  // namespace

// The position of a column by name (case-insensitive), -1 when absent.
int TableInfo::FindColumn(const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i)   // the usual case: written as declared
        if (columns[i].name == column) return int(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (EqualNames(columns[i].name, column)) return int(i);
    return -1;
}

// One record per line: T (table), C (column), K (key), I (index), F (foreign key), X (check).
std::string TableInfo::Serialise() const {
    std::ostringstream o;
    o << "T\t" << Esc(schema) << '\t' << Esc(name) << '\t' << createDays << '\t' << createTicks << '\t' << seed << '\t'
      << increment << '\t' << nextStorage << '\n';
    for (auto& c : columns)
        o << "C\t" << Esc(c.name) << '\t' << c.storage << '\t' << int(c.type.type) << '\t' << c.type.length << '\t'
          << c.type.precision << '\t' << c.type.scale << '\t' << c.nullable << '\t' << c.identity << '\t'
          << Esc(c.defaultName) << '\t' << Esc(c.defaultText) << '\n';
    for (auto& k : keys)
        o << "K\t" << Esc(k.name) << '\t' << k.primary << '\t' << k.clustered << '\t' << Ints(k.columns) << '\t' << k.storage << '\n';
    for (auto& i : indexes)
        o << "I\t" << Esc(i.name) << '\t' << i.unique << '\t' << Ints(i.columns) << '\t' << i.storage << '\n';
    for (auto& f : foreignKeys)
        o << "F\t" << Esc(f.name) << '\t' << Ints(f.columns) << '\t' << f.refTable << '\t' << Ints(f.refColumns) << '\t'
          << f.enabled << '\t' << f.cascadeDelete << '\n';
    for (auto& x : checks)
        o << "X\t" << Esc(x.name) << '\t' << Esc(x.column) << '\t' << Esc(x.text) << '\t' << x.enabled << '\n';
    return o.str();
}

// Reads a definition written by Serialise.
std::shared_ptr<TableInfo> TableInfo::Deserialise(int64_t id, const std::string& text) {
    auto t = std::make_shared<TableInfo>();
    t->id = id;
    for (auto& line : Split(text, '\n')) {
        if (line.empty()) continue;
        auto f = Split(line, '\t');
        const std::string& k = f[0];
        if (k == "T" && f.size() >= 8) {
            t->schema = Unesc(f[1]);
            t->name = Unesc(f[2]);
            t->createDays = std::stoi(f[3]);
            t->createTicks = std::stoll(f[4]);
            t->seed = std::stoll(f[5]);
            t->increment = std::stoll(f[6]);
            t->nextStorage = std::stoi(f[7]);
        } else if (k == "C" && f.size() >= 11) {
            ColumnInfo c;
            c.name = Unesc(f[1]);
            c.storage = f[2];
            c.type = MakeType(SqlType(std::stoi(f[3])), std::stoi(f[4]), std::stoi(f[5]), std::stoi(f[6]));
            c.nullable = f[7] == "1";
            c.identity = f[8] == "1";
            c.defaultName = Unesc(f[9]);
            c.defaultText = Unesc(f[10]);
            c.defaultExpr = ParseStored(c.defaultText);
            if (c.identity) t->identity = int(t->columns.size());
            t->columns.push_back(std::move(c));
        } else if (k == "K" && f.size() >= 6) {
            KeyInfo key;
            key.name = Unesc(f[1]);
            key.primary = f[2] == "1";
            key.clustered = f[3] == "1";
            key.columns = ParseInts(f[4]);
            key.storage = f[5];
            t->keys.push_back(key);
        } else if (k == "I" && f.size() >= 5) {
            IndexInfo i;
            i.name = Unesc(f[1]);
            i.unique = f[2] == "1";
            i.columns = ParseInts(f[3]);
            i.storage = f[4];
            t->indexes.push_back(i);
        } else if (k == "F" && f.size() >= 7) {
            ForeignKeyInfo fk;
            fk.name = Unesc(f[1]);
            fk.columns = ParseInts(f[2]);
            fk.refTable = std::stoll(f[3]);
            fk.refColumns = ParseInts(f[4]);
            fk.enabled = f[5] == "1";
            fk.cascadeDelete = f[6] == "1";
            t->foreignKeys.push_back(fk);
        } else if (k == "X" && f.size() >= 5) {
            CheckInfo x;
            x.name = Unesc(f[1]);
            x.column = Unesc(f[2]);
            x.text = Unesc(f[3]);
            x.enabled = f[4] == "1";
            x.expr = ParseStored(x.text);
            t->checks.push_back(x);
        }
    }
    return t;
}

// A table by name, case-insensitively.
TablePtr Catalog::Find(const std::string& name) const {
    auto it = byName.find(FoldCase(name));
    return it == byName.end() ? nullptr : it->second;
}

// A table by its catalogue id.
TablePtr Catalog::FindById(int64_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Tables and constraints share one namespace in SQL Server (error 2714).
bool Catalog::ObjectNameTaken(const std::string& name) const {
    if (Find(name)) return true;
    for (auto& t : tables) {
        for (auto& k : t->keys) if (EqualNames(k.name, name)) return true;
        for (auto& f : t->foreignKeys) if (EqualNames(f.name, name)) return true;
        for (auto& x : t->checks) if (EqualNames(x.name, name)) return true;
        for (auto& c : t->columns) if (!c.defaultName.empty() && EqualNames(c.defaultName, name)) return true;
    }
    return false;
}

// Adds a loaded table to the lookups.
void Catalog::Add(TablePtr t) {
    byName[FoldCase(t->name)] = t;
    byId[t->id] = t;
    tables.push_back(std::move(t));
}

// The catalogue tables of a database file; the identity counters have their own table
// so that an INSERT touches one small row, not the definition.
void CreateCatalogTables(sqlite3* db) {
    Exec(db,
         "CREATE TABLE IF NOT EXISTS standin_tables(id INTEGER PRIMARY KEY, definition TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS standin_identity(id INTEGER PRIMARY KEY, current INTEGER NOT NULL DEFAULT 0,"
         " used INTEGER NOT NULL DEFAULT 0);");
}

// Reads every table definition as this connection sees the file.
Catalog LoadCatalog(sqlite3* db) {
    Catalog c;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, definition FROM standin_tables ORDER BY id", -1, &st, nullptr) != SQLITE_OK)
        throw err::Internal(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(st, 0);
        const char* def = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        c.Add(TableInfo::Deserialise(id, def ? def : ""));
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_BUSY) throw err::LockTimeout();
    if (rc != SQLITE_DONE) throw err::Internal(sqlite3_errmsg(db));
    return c;
}

// Stores a table definition (inside the statement's transaction).
void SaveTable(sqlite3* db, const TableInfo& t) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO standin_tables(id, definition) VALUES(?, ?)", -1, &st, nullptr);
    std::string def = t.Serialise();
    sqlite3_bind_int64(st, 1, t.id);
    sqlite3_bind_text(st, 2, def.c_str(), int(def.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_BUSY) throw err::LockTimeout();
    if (rc != SQLITE_DONE) throw err::Internal(sqlite3_errmsg(db));
}

// Removes a table definition and its identity counter.
void DeleteTable(sqlite3* db, int64_t id) {
    std::string sql = "DELETE FROM standin_tables WHERE id=" + std::to_string(id) +
                      "; DELETE FROM standin_identity WHERE id=" + std::to_string(id) + ";";
    Exec(db, sql.c_str());
}

// Integers, money and dates are stored as SQLite integers, floats as reals, text with the
// collation's case-insensitive comparison, decimals as unscaled integers (or text beyond 64 bits).
std::string StorageDeclaration(const TypeInfo& t) {
    if (IsCharacter(t.type)) return "TEXT COLLATE CI";
    switch (t.type) {
        case SqlType::Real: case SqlType::Float: return "REAL";
        case SqlType::Decimal: return "";
        case SqlType::Binary: case SqlType::VarBinary: return "BLOB";
        default: return "INTEGER";
    }
}

}  // namespace standin
