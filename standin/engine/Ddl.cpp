// CREATE / ALTER / DROP TABLE and CREATE / DROP INDEX: the catalogue and the SQLite tables
// and unique indexes that carry it.
#include <algorithm>
#include <cstdio>

#include "engine/EngineImpl.h"
#include "engine/Parser.h"
#include "engine/SessionImpl.h"
#include "engine/Text.h"

namespace standin {

namespace {

// A constraint error is followed by 1750.
SqlError CannotCreate(SqlError e) {
    e.Then(1750, 16, 0, "Could not create constraint or index. See previous errors.");
    return e;
}

// Eight hex digits for generated constraint names.
std::string Hex(int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%08llX", (unsigned long long)(v * 2654435761ULL) & 0xFFFFFFFFULL);
    return b;
}

// A name SQL Server would generate for an unnamed constraint: PK__table__XXXXXXXX.
std::string GeneratedName(const char* prefix, const TableInfo& t, int serial) {
    std::string n = t.name.substr(0, 8);
    return std::string(prefix) + "__" + n + "__" + Hex(t.id * 131 + serial);
}

}  // namespace

// The table in SQLite with its unique indexes.
void SessionImpl::CreateStorage(const TableInfo& t) {
    std::string sql = "CREATE TABLE " + t.Storage() + "(";
    for (size_t i = 0; i < t.columns.size(); ++i)
        sql += (i ? ", " : "") + t.columns[i].storage + " " + StorageDeclaration(t.columns[i].type);
    sql += ");";
    for (auto& k : t.keys) {
        sql += "CREATE UNIQUE INDEX " + k.storage + " ON " + t.Storage() + "(";
        for (size_t i = 0; i < k.columns.size(); ++i) sql += (i ? "," : "") + t.columns[size_t(k.columns[i])].storage;
        sql += ");";
    }
    Current().Exec(sql);
}

namespace {

// Creates a unique index on existing rows; duplicates are SQL Server's error 1505.
void CreateUniqueIndex(Connection& c, const TableInfo& t, const std::string& storage, const std::string& indexName,
                       const std::vector<int>& cols, bool unique) {
    std::string list;
    for (size_t i = 0; i < cols.size(); ++i) list += (i ? "," : "") + t.columns[size_t(cols[i])].storage;
    if (unique) {
        sqlite3_stmt* st = c.Prepare("SELECT " + list + " FROM " + t.Storage() + " GROUP BY " + list +
                                     " HAVING COUNT(*) > 1 LIMIT 1");
        StatementUse use(st);
        if (Step(st) == SQLITE_ROW) {
            std::string value = "(";
            for (size_t i = 0; i < cols.size(); ++i) {
                Value v = ReadValue(st, int(i), t.columns[size_t(cols[i])].type);
                value += (i ? ", " : "") + (v.null ? std::string("<NULL>") : ToText(v));
            }
            value += ")";
            throw SqlError(1505, 16, 1, "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object name '" +
                                            t.Qualified() + "' and the index name '" + indexName + "'. The duplicate key value is " + value + ".",
                           ErrorScope::Statement, true);
        }
    }
    c.Exec(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + storage + " ON " + t.Storage() + "(" + list + ")");
}

}  // namespace

// Adds a PRIMARY KEY or UNIQUE constraint to a table being created or altered.
void SessionImpl::AddKey(TableInfo& t, const KeyDef& k, Catalog& cat) {
    KeyInfo key;
    key.primary = k.primary;
    key.clustered = k.clustered;
    for (auto& name : k.columns) {
        int c = t.FindColumn(name);
        if (c < 0)
            throw CannotCreate(SqlError(1911, 16, 1, "Column name '" + name + "' does not exist in the target table or view."));
        key.columns.push_back(c);
    }
    if (k.primary)
        for (auto& other : t.keys)
            if (other.primary)
                throw CannotCreate(SqlError(8110, 16, 0, "Cannot add multiple PRIMARY KEY constraints to table '" + t.name + "'."));
    key.name = k.name.empty() ? GeneratedName(k.primary ? "PK" : "UQ", t, int(t.keys.size())) : k.name;
    bool taken = cat.ObjectNameTaken(key.name) || EqualNames(key.name, t.name);
    for (auto& o : t.keys) if (EqualNames(o.name, key.name)) taken = true;
    for (auto& o : t.foreignKeys) if (EqualNames(o.name, key.name)) taken = true;
    if (taken) throw CannotCreate(err::ObjectExists(key.name));
    bool existing = cat.FindById(t.id) != nullptr;
    if (k.primary) {
        for (int c : key.columns) {
            if (t.columns[size_t(c)].nullable && existing)
                throw CannotCreate(SqlError(8111, 16, 1, "Cannot define PRIMARY KEY constraint on nullable column in table '" + t.name + "'."));
            t.columns[size_t(c)].nullable = false;
        }
    }
    key.storage = "k" + std::to_string(t.id) + "_" + std::to_string(t.nextStorage++);
    if (existing) CreateUniqueIndex(Current(), t, key.storage, key.name, key.columns, true);
    t.keys.push_back(key);
}

// Adds a FOREIGN KEY constraint; validate checks the rows already there (WITH CHECK).
void SessionImpl::AddForeignKey(TableInfo& t, const ForeignKeyDef& f, Catalog& cat, bool validate) {
    ForeignKeyInfo fk;
    fk.name = f.name.empty() ? GeneratedName("FK", t, int(t.foreignKeys.size()) + 100) : f.name;
    fk.cascadeDelete = f.cascadeDelete;
    fk.enabled = true;
    for (auto& name : f.columns) {
        int c = t.FindColumn(name);
        if (c < 0)
            throw CannotCreate(SqlError(1769, 16, 1, "Foreign key '" + fk.name + "' references invalid column '" + name +
                                                         "' in referencing table '" + t.name + "'."));
        fk.columns.push_back(c);
    }
    const TableInfo* parent = nullptr;
    TablePtr found;
    if (EqualNames(f.refTable.Name(), t.name)) parent = &t;
    else {
        found = cat.Find(f.refTable.Name());
        parent = found.get();
    }
    if (!parent)
        throw CannotCreate(SqlError(1767, 16, 0, "Foreign key '" + fk.name + "' references invalid table '" + f.refTable.Written() + "'."));
    fk.refTable = parent->id;
    if (f.refColumns.empty()) {
        for (auto& k : parent->keys) if (k.primary) fk.refColumns = k.columns;
    } else {
        for (auto& name : f.refColumns) {
            int c = parent->FindColumn(name);
            if (c < 0)
                throw CannotCreate(SqlError(1770, 16, 0, "Foreign key '" + fk.name + "' references invalid column '" + name +
                                                             "' in referenced table '" + parent->name + "'."));
            fk.refColumns.push_back(c);
        }
    }
    if (fk.refColumns.size() != fk.columns.size())
        throw CannotCreate(SqlError(8139, 16, 0, "Number of referencing columns in foreign key differs from number of referenced columns, table '" + t.name + "'."));
    auto sameSet = [](std::vector<int> a, std::vector<int> b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    bool candidate = false;
    for (auto& k : parent->keys) if (sameSet(k.columns, fk.refColumns)) candidate = true;
    for (auto& i : parent->indexes) if (i.unique && sameSet(i.columns, fk.refColumns)) candidate = true;
    if (!candidate)
        throw CannotCreate(SqlError(1776, 16, 0, "There are no primary or candidate keys in the referenced table '" + parent->Qualified() +
                                                     "' that match the referencing column list in the foreign key '" + fk.name + "'."));
    bool taken = cat.ObjectNameTaken(fk.name);
    for (auto& o : t.keys) if (EqualNames(o.name, fk.name)) taken = true;
    for (auto& o : t.foreignKeys) if (EqualNames(o.name, fk.name)) taken = true;
    if (taken) throw CannotCreate(err::ObjectExists(fk.name));
    if (validate) {
        std::string sql = "SELECT 1 FROM " + t.Storage() + " c WHERE ";
        for (size_t i = 0; i < fk.columns.size(); ++i) sql += (i ? " AND " : "") + std::string("c.") + t.columns[size_t(fk.columns[i])].storage + " IS NOT NULL";
        sql += " AND NOT EXISTS (SELECT 1 FROM " + parent->Storage() + " p WHERE ";
        for (size_t i = 0; i < fk.columns.size(); ++i)
            sql += (i ? " AND " : "") + std::string("p.") + parent->columns[size_t(fk.refColumns[i])].storage + " = c." + t.columns[size_t(fk.columns[i])].storage;
        sql += ") LIMIT 1";
        sqlite3_stmt* st = Current().Prepare(sql);
        StatementUse use(st);
        if (Step(st) == SQLITE_ROW)
            throw SqlError(547, 16, 0, "The ALTER TABLE statement conflicted with the FOREIGN KEY constraint \"" + fk.name +
                                           "\". The conflict occurred in database \"" + current_->db->name + "\", table \"" +
                                           parent->Qualified() + "\", column '" + parent->columns[size_t(fk.refColumns[0])].name + "'.");
    }
    t.foreignKeys.push_back(fk);
}

// CREATE TABLE: columns, identity, defaults, keys, checks, foreign keys, in one statement.
void SessionImpl::ExecCreateTable(const Statement& s) {
    Atomic(true, [&]() {
        Catalog& cat = Current().GetCatalog();
        if (!s.table.Database().empty() && !EqualNames(s.table.Database(), current_->db->name))
            throw err::NotSupported("creating a table in another database");
        if (cat.Find(s.table.Name())) throw err::ObjectExists(s.table.Name());
        auto t = std::make_shared<TableInfo>();
        {
            sqlite3_stmt* st = Current().Prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM standin_tables");
            StatementUse use(st);
            Step(st);
            t->id = sqlite3_column_int64(st, 0);
        }
        t->name = s.table.Name();
        if (!s.table.Schema().empty()) t->schema = s.table.Schema();
        NowLocal(t->createDays, t->createTicks);
        for (auto& d : s.columnDefs) {
            if (t->FindColumn(d.name) >= 0)
                throw SqlError(2705, 16, 3, "Column names in each table must be unique. Column name '" + d.name +
                                                "' in table '" + t->name + "' is specified more than once.");
            ColumnInfo c;
            c.name = d.name;
            c.type = d.type;
            c.nullable = d.nullable;
            c.identity = d.identity;
            c.storage = "c" + std::to_string(t->nextStorage++);
            if (d.identity) {
                if (t->identity >= 0)
                    throw SqlError(2744, 16, 2, "Multiple identity columns specified for table '" + t->name +
                                                    "'. Only one identity column per table is allowed.");
                t->identity = int(t->columns.size());
                t->seed = d.seed;
                t->increment = d.increment;
            }
            if (!d.defaultText.empty()) {
                c.defaultName = d.defaultName.empty() ? GeneratedName("DF", *t, int(t->columns.size()) + 200) : d.defaultName;
                if (cat.ObjectNameTaken(c.defaultName)) throw CannotCreate(err::ObjectExists(c.defaultName));
                c.defaultText = d.defaultText;
                c.defaultExpr = std::shared_ptr<Expr>(ParseExpression(c.defaultText).release());
            }
            t->columns.push_back(std::move(c));
        }
        for (auto& k : s.keys) AddKey(*t, k, cat);
        for (auto& x : s.checks) {
            CheckInfo ci;
            ci.name = x.name.empty() ? GeneratedName("CK", *t, int(t->checks.size()) + 300) : x.name;
            ci.column = x.column;
            ci.text = x.text;
            ci.expr = std::shared_ptr<Expr>(ParseExpression(x.text).release());
            t->checks.push_back(ci);
        }
        for (auto& f : s.foreignKeys) AddForeignKey(*t, f, cat, false);
        CreateStorage(*t);
        SaveTable(Current().handle, *t);
        engine_.ForgetIdentity(current_->db->id, t->id);   // an id given back by a rollback may return
        Current().CatalogChanged();
        if (tranCount_ > 0) Current().ddlInTransaction = true;
        EmitDone(false, 0);
    });
}

// ALTER TABLE: works on a copy of the definition and saves it when every check passed.
void SessionImpl::ExecAlterTable(const Statement& s) {
    Atomic(true, [&]() {
        Catalog& cat = Current().GetCatalog();
        TablePtr old = ResolveTable(s.table, false);
        if (!old)
            throw SqlError(4902, 16, 1, "Cannot find the object \"" + s.table.Written() +
                                            "\" because it does not exist or you do not have permissions.");
        auto t = std::make_shared<TableInfo>(*old);
        t->insertSql.clear();
        switch (s.alter) {
            case AlterKind::AddDefault: {
                int c = t->FindColumn(s.targetColumn);
                if (c < 0)
                    throw CannotCreate(SqlError(1752, 16, 0, "Column '" + s.targetColumn + "' in table '" + t->name +
                                                                 "' is invalid for creating a default constraint."));
                ColumnInfo& col = t->columns[size_t(c)];
                if (!col.defaultText.empty())
                    throw CannotCreate(SqlError(1781, 16, 1, "Column already has a DEFAULT bound to it."));
                std::string name = s.constraintName.empty() ? GeneratedName("DF", *t, c + 200) : s.constraintName;
                if (cat.ObjectNameTaken(name)) throw CannotCreate(err::ObjectExists(name));
                col.defaultName = name;
                col.defaultText = s.defaultText;
                col.defaultExpr = std::shared_ptr<Expr>(ParseExpression(s.defaultText).release());
                break;
            }
            case AlterKind::AddForeignKey:
                for (auto& f : s.foreignKeys) AddForeignKey(*t, f, cat, f.check);
                break;
            case AlterKind::AddKey:
                for (auto& k : s.keys) AddKey(*t, k, cat);
                break;
            case AlterKind::AddCheck:
                for (auto& x : s.checks) {
                    CheckInfo ci;
                    ci.name = x.name.empty() ? GeneratedName("CK", *t, int(t->checks.size()) + 300) : x.name;
                    if (cat.ObjectNameTaken(ci.name)) throw CannotCreate(err::ObjectExists(ci.name));
                    ci.text = x.text;
                    ci.expr = std::shared_ptr<Expr>(ParseExpression(x.text).release());
                    t->checks.push_back(ci);
                }
                break;
            case AlterKind::AddColumns: {
                int64_t rows = 0;
                {
                    sqlite3_stmt* st = Current().Prepare("SELECT COUNT(*) FROM " + t->Storage());
                    StatementUse use(st);
                    Step(st);
                    rows = sqlite3_column_int64(st, 0);
                }
                for (auto& d : s.columnDefs) {
                    if (t->FindColumn(d.name) >= 0)
                        throw SqlError(2705, 16, 4, "Column names in each table must be unique. Column name '" + d.name +
                                                        "' in table '" + t->name + "' is specified more than once.");
                    if (d.identity) throw err::NotSupported("adding an identity column");
                    if (!d.nullable && d.defaultText.empty() && rows > 0)
                        throw SqlError(4901, 16, 1, "ALTER TABLE only allows columns to be added that can contain nulls, or have a DEFAULT definition specified, or the column being added is an identity or timestamp column, or alternatively if none of the previous conditions are satisfied the table must be empty to allow addition of this column. Column '" + d.name + "' cannot be added to non-empty table '" + t->name + "' because it does not satisfy these conditions.");
                    ColumnInfo c;
                    c.name = d.name;
                    c.type = d.type;
                    c.nullable = d.nullable;
                    c.storage = "c" + std::to_string(t->nextStorage++);
                    Current().Exec("ALTER TABLE " + t->Storage() + " ADD COLUMN " + c.storage + " " + StorageDeclaration(c.type));
                    if (!d.defaultText.empty()) {
                        c.defaultName = d.defaultName.empty() ? GeneratedName("DF", *t, int(t->columns.size()) + 200) : d.defaultName;
                        c.defaultText = d.defaultText;
                        c.defaultExpr = std::shared_ptr<Expr>(ParseExpression(c.defaultText).release());
                        if (!c.nullable && rows > 0) {
                            Value v = DefaultFor(c);
                            sqlite3_stmt* st = Current().Prepare("UPDATE " + t->Storage() + " SET " + c.storage + "=?");
                            StatementUse use(st);
                            BindValue(st, 1, v);
                            Step(st);
                        }
                    }
                    t->columns.push_back(std::move(c));
                }
                break;
            }
            case AlterKind::CheckConstraint: {
                bool any = false;
                for (auto& f : t->foreignKeys)
                    if (s.allConstraints || std::any_of(s.names.begin(), s.names.end(), [&](const std::string& n) { return EqualNames(n, f.name); })) { f.enabled = s.enable; any = true; }
                for (auto& x : t->checks)
                    if (s.allConstraints || std::any_of(s.names.begin(), s.names.end(), [&](const std::string& n) { return EqualNames(n, x.name); })) { x.enabled = s.enable; any = true; }
                for (auto& n : s.names) {
                    bool found = false;
                    for (auto& f : t->foreignKeys) if (EqualNames(n, f.name)) found = true;
                    for (auto& x : t->checks) if (EqualNames(n, x.name)) found = true;
                    if (!found)
                        throw SqlError(4917, 16, 0, "Constraint '" + n + "' does not exist.")
                            .Then(4916, 16, 0, "Could not enable or disable the constraint. See previous errors.");
                }
                (void)any;
                break;
            }
            case AlterKind::DropConstraint: {
                const std::string& n = s.constraintName;
                bool found = false;
                for (size_t i = 0; i < t->keys.size() && !found; ++i) {
                    if (!EqualNames(t->keys[i].name, n)) continue;
                    for (auto& other : cat.tables)
                        for (auto& f : other->foreignKeys)
                            if (f.refTable == t->id && f.refColumns == t->keys[i].columns && other->id != t->id)
                                throw SqlError(3725, 16, 0, "The constraint '" + t->keys[i].name + "' is being referenced by table '" +
                                                                other->name + "', foreign key constraint '" + f.name + "'.")
                                    .Then(3727, 16, 0, "Could not drop constraint. See previous errors.");
                    Current().Exec("DROP INDEX " + t->keys[i].storage);
                    t->keys.erase(t->keys.begin() + long(i));
                    found = true;
                }
                for (size_t i = 0; i < t->foreignKeys.size() && !found; ++i)
                    if (EqualNames(t->foreignKeys[i].name, n)) { t->foreignKeys.erase(t->foreignKeys.begin() + long(i)); found = true; }
                for (size_t i = 0; i < t->checks.size() && !found; ++i)
                    if (EqualNames(t->checks[i].name, n)) { t->checks.erase(t->checks.begin() + long(i)); found = true; }
                for (auto& c : t->columns)
                    if (!found && !c.defaultName.empty() && EqualNames(c.defaultName, n)) {
                        c.defaultName.clear();
                        c.defaultText.clear();
                        c.defaultExpr.reset();
                        found = true;
                    }
                if (!found && !s.ifExists)
                    throw SqlError(3728, 16, 1, "'" + n + "' is not a constraint.")
                        .Then(3727, 16, 0, "Could not drop constraint. See previous errors.");
                break;
            }
            case AlterKind::DropColumn: throw err::NotSupported("ALTER TABLE ... DROP COLUMN");
        }
        SaveTable(Current().handle, *t);
        Current().CatalogChanged();
        if (tranCount_ > 0) Current().ddlInTransaction = true;
        EmitDone(false, 0);
    });
}

// CREATE [UNIQUE] INDEX over existing rows.
void SessionImpl::ExecCreateIndex(const Statement& s) {
    Atomic(true, [&]() {
        TablePtr old = ResolveTable(s.table, false);
        if (!old)
            throw SqlError(1088, 16, 12, "Cannot find the object \"" + s.table.Written() +
                                             "\" because it does not exist or you do not have permissions.");
        auto t = std::make_shared<TableInfo>(*old);
        t->insertSql.clear();
        for (auto& i : t->indexes) if (EqualNames(i.name, s.name)) throw err::IndexExists(s.name, t->name);
        for (auto& k : t->keys) if (EqualNames(k.name, s.name)) throw err::IndexExists(s.name, t->name);
        IndexInfo idx;
        idx.name = s.name;
        idx.unique = s.unique;
        for (auto& n : s.columns) {
            int c = t->FindColumn(n);
            if (c < 0) throw SqlError(1911, 16, 1, "Column name '" + n + "' does not exist in the target table or view.");
            idx.columns.push_back(c);
        }
        idx.storage = "i" + std::to_string(t->id) + "_" + std::to_string(t->nextStorage++);
        CreateUniqueIndex(Current(), *t, idx.storage, idx.name, idx.columns, idx.unique);
        t->indexes.push_back(idx);
        SaveTable(Current().handle, *t);
        Current().CatalogChanged();
        if (tranCount_ > 0) Current().ddlInTransaction = true;
        EmitDone(false, 0);
    });
}

// DROP INDEX; the index of a key constraint goes only with its constraint (3723).
void SessionImpl::ExecDropIndex(const Statement& s) {
    Atomic(true, [&]() {
        TablePtr old = ResolveTable(s.table, false);
        auto missing = [&]() {
            return SqlError(3701, 11, 7, "Cannot drop the index '" + s.table.Written() + "." + s.name +
                                             "', because it does not exist or you do not have permission.");
        };
        if (!old) { if (s.ifExists) { EmitDone(false, 0); return; } throw missing(); }
        auto t = std::make_shared<TableInfo>(*old);
        t->insertSql.clear();
        for (auto& k : t->keys)
            if (EqualNames(k.name, s.name))
                throw SqlError(3723, 16, 4, "An explicit DROP INDEX is not allowed on index '" + s.table.Written() + "." + s.name +
                                                "'. It is being used for " + (k.primary ? "PRIMARY KEY" : "UNIQUE KEY") +
                                                " constraint enforcement.");
        bool found = false;
        for (size_t i = 0; i < t->indexes.size(); ++i)
            if (EqualNames(t->indexes[i].name, s.name)) {
                Current().Exec("DROP INDEX " + t->indexes[i].storage);
                t->indexes.erase(t->indexes.begin() + long(i));
                found = true;
                break;
            }
        if (!found) { if (s.ifExists) { EmitDone(false, 0); return; } throw missing(); }
        SaveTable(Current().handle, *t);
        Current().CatalogChanged();
        if (tranCount_ > 0) Current().ddlInTransaction = true;
        EmitDone(false, 0);
    });
}

// DROP TABLE; a table another table refers to stays (3726).
void SessionImpl::ExecDropTable(const Statement& s) {
    Atomic(true, [&]() {
        Catalog& cat = Current().GetCatalog();
        for (auto& name : s.tables) {
            TablePtr t = ResolveTable(name, false);
            if (!t) {
                if (s.ifExists) continue;
                throw err::DropTableMissing(name.Written());
            }
            for (auto& other : cat.tables)
                for (auto& f : other->foreignKeys)
                    if (f.refTable == t->id && other->id != t->id)
                        throw SqlError(3726, 16, 1, "Could not drop object '" + name.Written() +
                                                        "' because it is referenced by a FOREIGN KEY constraint.");
            Current().Exec("DROP TABLE " + t->Storage());
            DeleteTable(Current().handle, t->id);
            engine_.ForgetIdentity(current_->db->id, t->id);
            if (identityInsertDb_ == current_->db->id && identityInsertTable_ == t->id) {
                identityInsertDb_ = 0;
                identityInsertTable_ = 0;
                identityInsertName_.clear();
            }
            Current().CatalogChanged();
        }
        if (tranCount_ > 0) Current().ddlInTransaction = true;
        EmitDone(false, 0);
    });
}

}  // namespace standin
