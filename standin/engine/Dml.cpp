// INSERT, UPDATE, DELETE and TRUNCATE TABLE with SQL Server's identity and constraint rules.
#include <cstring>

#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Text.h"

namespace standin {

namespace {

bool IsDefaultMarker(const Expr& e) { return e.kind == ExprKind::Func && e.upper == "DEFAULT" && e.name.empty(); }

// "(v1, v2)" as SQL Server writes a key value in its messages.
std::string KeyText(const TableInfo& t, const std::vector<int>& cols, const std::vector<Value>& row) {
    std::string s = "(";
    for (size_t i = 0; i < cols.size(); ++i) {
        const Value& v = row[size_t(cols[i])];
        s += (i ? ", " : "") + (v.null ? std::string("<NULL>") : ToText(v));
    }
    (void)t;
    return s + ")";
}

}  // namespace

// The value a column gets when an INSERT leaves it out: its default, else NULL.
Value SessionImpl::DefaultFor(const ColumnInfo& c) {
    if (!c.defaultExpr) return NullValue(c.type);
    return FitToColumn(Eval(*c.defaultExpr, nullptr), c.type, ctx_);
}

// The current identity value of a table: the counter in the database file, or what this
// server has handed out beyond it in transactions that were rolled back since.
void SessionImpl::CurrentIdentity(const TableInfo& t, int64_t& current, bool& used) {
    Connection& c = Current();
    sqlite3_stmt* st = c.Prepare("SELECT current, used FROM standin_identity WHERE id=?");
    current = t.seed;
    used = false;
    {
        StatementUse use(st);
        sqlite3_bind_int64(st, 1, t.id);
        if (Step(st) == SQLITE_ROW) {
            current = sqlite3_column_int64(st, 0);
            used = sqlite3_column_int64(st, 1) != 0;
        }
    }
    if (auto high = engine_.IdentityHigh(current_->db->id, t.id)) {
        bool beyond = t.increment > 0 ? *high > current : *high < current;
        if (!used || beyond) {
            current = *high;
            used = true;
        }
    }
}

// Records a new current identity value in the file and in memory.
void SessionImpl::StoreIdentity(const TableInfo& t, int64_t value) {
    sqlite3_stmt* up = Current().Prepare("INSERT OR REPLACE INTO standin_identity(id, current, used) VALUES(?, ?, 1)");
    StatementUse use(up);
    sqlite3_bind_int64(up, 1, t.id);
    sqlite3_bind_int64(up, 2, value);
    Step(up);
    engine_.SetIdentityHigh(current_->db->id, t.id, value);
}

// The next generated identity value.
int64_t SessionImpl::NextIdentity(const TableInfo& t) {
    int64_t current;
    bool used;
    CurrentIdentity(t, current, used);
    __int128 next = used ? (__int128)current + t.increment : (__int128)t.seed;
    const TypeInfo& type = t.columns[size_t(t.identity)].type;
    __int128 lo = type.type == SqlType::TinyInt ? 0 : type.type == SqlType::SmallInt ? -32768
                  : type.type == SqlType::Int ? INT32_MIN : INT64_MIN;
    __int128 hi = type.type == SqlType::TinyInt ? 255 : type.type == SqlType::SmallInt ? 32767
                  : type.type == SqlType::Int ? INT32_MAX : INT64_MAX;
    if (next < lo || next > hi)
        throw SqlError(8115, 16, 1, "Arithmetic overflow error converting IDENTITY to data type " + TypeName(type.type) + ".",
                       ErrorScope::Statement, true);
    StoreIdentity(t, int64_t(next));
    return int64_t(next);
}

// An explicit identity value beyond the current one becomes the current one, so that the
// next generated value continues above it.
void SessionImpl::NoteExplicitIdentity(const TableInfo& t, int64_t value) {
    int64_t current;
    bool used;
    CurrentIdentity(t, current, used);
    bool beyond = t.increment > 0 ? (used ? value > current : value >= t.seed) : (used ? value < current : value <= t.seed);
    if (beyond) StoreIdentity(t, value);
}

// Reports a unique-index failure from SQLite as SQL Server's 2627 (constraint) or 2601 (index).
void SessionImpl::RaiseDuplicate(const TableInfo& t, const std::vector<Value>& row, const char* message) {
    std::vector<std::string> cols;
    const char* p = std::strstr(message, "failed: ");
    if (p) {
        std::string list = p + 8;
        size_t start = 0;
        while (start < list.size()) {
            size_t comma = list.find(", ", start);
            std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            size_t dot = item.find('.');
            cols.push_back(dot == std::string::npos ? item : item.substr(dot + 1));
            if (comma == std::string::npos) break;
            start = comma + 2;
        }
    }
    auto matches = [&](const std::vector<int>& key) {
        if (key.size() != cols.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (t.columns[size_t(key[i])].storage != cols[i]) return false;
        return true;
    };
    for (auto& k : t.keys)
        if (matches(k.columns)) throw err::DuplicateKey(k.primary, k.name, t.Qualified(), KeyText(t, k.columns, row));
    for (auto& i : t.indexes)
        if (matches(i.columns)) throw err::DuplicateIndexKey(t.Qualified(), i.name, KeyText(t, i.columns, row));
    if (!t.keys.empty()) throw err::DuplicateKey(t.keys[0].primary, t.keys[0].name, t.Qualified(), KeyText(t, t.keys[0].columns, row));
    throw err::Internal(message);
}

// SQLite lets a unique index hold many NULLs; SQL Server treats NULL as one more value,
// so a key with a NULL in it is checked here (excluding the row itself when it is updated).
void SessionImpl::CheckNullKeys(const TableInfo& t, const std::vector<Value>& row, int64_t rowid) {
    auto check = [&](const std::vector<int>& cols, auto raise) {
        bool null = false;
        for (int c : cols) if (row[size_t(c)].null) null = true;
        if (!null) return;
        std::string sql = "SELECT 1 FROM " + t.Storage() + " WHERE rowid <> ?";
        for (int c : cols) sql += " AND " + t.columns[size_t(c)].storage + " IS ?";
        sql += " LIMIT 1";
        sqlite3_stmt* st = Current().Prepare(sql);
        StatementUse use(st);
        sqlite3_bind_int64(st, 1, rowid);
        for (size_t i = 0; i < cols.size(); ++i) BindValue(st, int(i + 2), row[size_t(cols[i])]);
        if (Step(st) == SQLITE_ROW) raise();
    };
    for (auto& k : t.keys)
        check(k.columns, [&]() { throw err::DuplicateKey(k.primary, k.name, t.Qualified(), KeyText(t, k.columns, row)); });
    for (auto& i : t.indexes)
        if (i.unique)
            check(i.columns, [&]() { throw err::DuplicateIndexKey(t.Qualified(), i.name, KeyText(t, i.columns, row)); });
}

// Writes one complete row; a duplicate key becomes 2627 or 2601.
void SessionImpl::InsertRow(const TableInfo& t, const std::vector<Value>& row) {
    CheckNullKeys(t, row, 0);
    if (t.insertSql.empty()) {
        std::string sql = "INSERT INTO " + t.Storage() + "(";
        for (size_t i = 0; i < t.columns.size(); ++i) sql += (i ? "," : "") + t.columns[i].storage;
        sql += ") VALUES(";
        for (size_t i = 0; i < t.columns.size(); ++i) sql += i ? ",?" : "?";
        t.insertSql = sql + ")";
    }
    sqlite3_stmt* st = Current().Prepare(t.insertSql);
    StatementUse use(st);
    for (size_t i = 0; i < row.size(); ++i) BindValue(st, int(i + 1), row[i]);
    if (Step(st) != SQLITE_DONE) RaiseDuplicate(t, row, sqlite3_errmsg(Current().handle));
}

// CHECK constraints: a row for which one is false (not unknown) is refused with 547.
void SessionImpl::CheckChecks(const TableInfo& t, const std::vector<Value>& row, const char* verb) {
    for (auto& x : t.checks) {
        if (!x.enabled || !x.expr) continue;
        RowSource src;
        for (auto& c : t.columns) { Column col; col.name = c.name; col.type = c.type; src.columns.push_back(col); }
        src.tableName = t.name;
        Bind(*x.expr, &src);
        if (EvalCondition(*x.expr, &row) == 0) {
            std::string text = std::string("The ") + verb + " statement conflicted with the CHECK constraint \"" + x.name +
                               "\". The conflict occurred in database \"" + current_->db->name + "\", table \"" +
                               t.Qualified() + "\"" + (x.column.empty() ? "" : ", column '" + x.column + "'") + ".";
            throw SqlError(547, 16, 0, text, ErrorScope::Statement, true);
        }
    }
}

// The row's foreign keys must find their parent rows.
void SessionImpl::CheckForeignKeys(const TableInfo& t, const std::vector<Value>& row, const char* verb,
                                   const std::vector<bool>* changed) {
    if (t.foreignKeys.empty()) return;
    Catalog& cat = Current().GetCatalog();
    for (auto& f : t.foreignKeys) {
        if (!f.enabled) continue;
        bool any = changed == nullptr, null = false;
        for (int c : f.columns) {
            if (changed && (*changed)[size_t(c)]) any = true;
            if (row[size_t(c)].null) null = true;
        }
        if (!any || null) continue;
        TablePtr parent = cat.FindById(f.refTable);
        if (!parent) continue;
        std::string sql = "SELECT 1 FROM " + parent->Storage() + " WHERE ";
        for (size_t i = 0; i < f.refColumns.size(); ++i)
            sql += (i ? " AND " : "") + parent->columns[size_t(f.refColumns[i])].storage + "=?";
        sql += " LIMIT 1";
        sqlite3_stmt* st = Current().Prepare(sql);
        StatementUse use(st);
        for (size_t i = 0; i < f.columns.size(); ++i)
            BindValue(st, int(i + 1), Convert(row[size_t(f.columns[i])], parent->columns[size_t(f.refColumns[i])].type, ctx_));
        if (Step(st) != SQLITE_ROW)
            throw err::ForeignKeyConflict(verb, f.name, current_->db->name, parent->Qualified(),
                                          parent->columns[size_t(f.refColumns[0])].name);
    }
}

// Rows of other tables must not be left referring to a removed or changed key.  ON DELETE
// CASCADE removes them instead.
void SessionImpl::CheckReferences(const TableInfo& t, const std::vector<Value>& old, const char* verb,
                                  const std::vector<bool>* changed) {
    Catalog& cat = Current().GetCatalog();
    for (auto& child : cat.tables) {
        for (auto& f : child->foreignKeys) {
            if (f.refTable != t.id || !f.enabled) continue;
            bool any = changed == nullptr, null = false;
            for (int c : f.refColumns) {
                if (changed && (*changed)[size_t(c)]) any = true;
                if (old[size_t(c)].null) null = true;
            }
            if (!any || null) continue;
            std::string where;
            for (size_t i = 0; i < f.columns.size(); ++i)
                where += (i ? " AND " : "") + child->columns[size_t(f.columns[i])].storage + "=?";
            bool cascade = f.cascadeDelete && std::strcmp(verb, "DELETE") == 0;
            std::string sql = cascade ? "DELETE FROM " + child->Storage() + " WHERE " + where
                                      : "SELECT 1 FROM " + child->Storage() + " WHERE " + where + " LIMIT 1";
            sqlite3_stmt* st = Current().Prepare(sql);
            StatementUse use(st);
            for (size_t i = 0; i < f.columns.size(); ++i)
                BindValue(st, int(i + 1), Convert(old[size_t(f.refColumns[i])], child->columns[size_t(f.columns[i])].type, ctx_));
            if (Step(st) == SQLITE_ROW && !cascade)
                throw err::ReferenceConflict(verb, f.name, current_->db->name, child->Qualified(),
                                             child->columns[size_t(f.columns[0])].name);
        }
    }
}

// INSERT ... VALUES: the column list and identity rules first (they hold for every row), then
// each row: values converted to their columns, defaults, identity, NOT NULL, checks, keys, foreign keys.
void SessionImpl::ExecInsert(const Statement& s) {
    Atomic(true, [&]() {
        TablePtr tp = ResolveTable(s.table);
        const TableInfo& t = *tp;
        bool identityOn = identityInsertTable_ == t.id && identityInsertDb_ == current_->db->id;
        std::vector<int>& targets = s.targets;
        if (s.targetsFor != tp) {
            targets.clear();
            s.targetsFor.reset();
            if (s.hasColumnList) {
                std::vector<bool> seen(t.columns.size(), false);
                for (auto& name : s.columns) {
                    int c = t.FindColumn(name);
                    if (c < 0) throw err::InvalidColumn(name);
                    if (seen[size_t(c)])
                        throw SqlError(264, 16, 1, "The column name '" + t.columns[size_t(c)].name +
                                                       "' is specified more than once in the SET clause or column list of an INSERT. A column cannot be assigned more than one value in the same clause. Modify the clause to make sure that a column is updated only once. If this statement updates or inserts columns into a view, column aliasing can conceal the duplication in your code.", ErrorScope::Batch);
                    seen[size_t(c)] = true;
                    targets.push_back(c);
                }
            } else {
                for (size_t c = 0; c < t.columns.size(); ++c)
                    if (!t.columns[c].identity) targets.push_back(int(c));
            }
            s.targetsFor = tp;
        }
        for (auto& row : s.rows) {
            if (row.size() == targets.size()) continue;
            if (!s.hasColumnList) {
                if (identityOn && row.size() == t.columns.size()) throw err::IdentityNeedsColumnList(t.name);
                throw err::ColumnCountMismatch();
            }
            throw row.size() < targets.size() ? err::MoreColumnsThanValues() : err::FewerColumnsThanValues();
        }
        bool explicitIdentity = t.identity >= 0 && std::find(targets.begin(), targets.end(), t.identity) != targets.end();
        if (explicitIdentity && !identityOn) throw err::IdentityInsertOff(t.name);
        if (identityOn && !explicitIdentity && t.identity >= 0) {
            if (!s.hasColumnList) throw err::IdentityNeedsColumnList(t.name);
            throw err::IdentityValueRequired(t.name);
        }
        size_t rowCount = s.defaultValues ? 1 : s.rows.size();
        for (size_t r = 0; r < rowCount; ++r) {
            std::vector<Value> full(t.columns.size());
            std::vector<bool> given(t.columns.size(), false);
            if (!s.defaultValues) {
                const auto& exprs = s.rows[r];
                for (size_t k = 0; k < targets.size(); ++k) {
                    const ColumnInfo& col = t.columns[size_t(targets[k])];
                    given[size_t(targets[k])] = true;
                    if (IsDefaultMarker(*exprs[k])) {
                        if (col.identity) throw err::IdentityInsertOff(t.name);
                        full[size_t(targets[k])] = DefaultFor(col);
                    } else {
                        full[size_t(targets[k])] = FitToColumn(Eval(*exprs[k], nullptr), col.type, ctx_);
                    }
                }
            }
            for (size_t c = 0; c < t.columns.size(); ++c) {
                if (given[c]) continue;
                const ColumnInfo& col = t.columns[c];
                if (col.identity) full[c] = Convert(IntValue(NextIdentity(t), SqlType::BigInt), col.type, ctx_);
                else full[c] = DefaultFor(col);
            }
            for (size_t c = 0; c < t.columns.size(); ++c)
                if (full[c].null && !t.columns[c].nullable)
                    throw err::NullNotAllowed(t.columns[c].name, QualifiedTableName(t), "INSERT");
            CheckChecks(t, full, "INSERT");
            InsertRow(t, full);
            CheckForeignKeys(t, full, "INSERT", nullptr);
            if (t.identity >= 0) {
                const Value& id = full[size_t(t.identity)];
                int64_t v = id.type.type == SqlType::Decimal ? int64_t(id.dec) : id.i;
                if (explicitIdentity) NoteExplicitIdentity(t, v);
                lastIdentity_ = IntValue(v, SqlType::BigInt);
            }
        }
        rowCount_ = int64_t(rowCount);
        EmitDone(true, int64_t(rowCount));
    });
}

// DELETE: removes the matching rows; rows of other tables must not be left referring to them.
void SessionImpl::ExecDelete(const Statement& s) {
    Atomic(true, [&]() {
        RowSource src = LoadSource(s.table, "", false);
        if (!src.table) throw err::NotSupported("changing a catalogue view");
        const TableInfo& t = *src.table;
        if (s.where) Bind(*s.where, &src);
        LoadRows(Current(), t, src);
        int64_t count = 0;
        sqlite3_stmt* del = Current().Prepare("DELETE FROM " + t.Storage() + " WHERE rowid=?");
        for (size_t i = 0; i < src.rows.size(); ++i) {
            if (s.where && EvalCondition(*s.where, &src.rows[i]) != 1) continue;
            {
                StatementUse use(del);
                sqlite3_bind_int64(del, 1, src.rowids[i]);
                Step(del);
            }
            CheckReferences(t, src.rows[i], "DELETE", nullptr);
            ++count;
        }
        rowCount_ = count;
        EmitDone(true, count);
    });
}

// UPDATE: new values computed from the old row, then the same rules as INSERT.
void SessionImpl::ExecUpdate(const Statement& s) {
    Atomic(true, [&]() {
        RowSource src = LoadSource(s.table, "", false);
        if (!src.table) throw err::NotSupported("changing a catalogue view");
        const TableInfo& t = *src.table;
        std::vector<int> cols;
        for (auto& [name, e] : s.assignments) {
            int c = t.FindColumn(name);
            if (c < 0) throw err::InvalidColumn(name);
            if (t.columns[size_t(c)].identity) throw err::IdentityUpdate(t.columns[size_t(c)].name);
            cols.push_back(c);
            if (!IsDefaultMarker(*e)) Bind(*e, &src);
        }
        if (s.where) Bind(*s.where, &src);
        LoadRows(Current(), t, src);
        std::string sql = "UPDATE " + t.Storage() + " SET ";
        for (size_t i = 0; i < t.columns.size(); ++i) sql += (i ? "," : "") + t.columns[i].storage + "=?";
        sql += " WHERE rowid=?";
        int64_t count = 0;
        for (size_t i = 0; i < src.rows.size(); ++i) {
            const std::vector<Value>& old = src.rows[i];
            if (s.where && EvalCondition(*s.where, &old) != 1) continue;
            std::vector<Value> row = old;
            std::vector<bool> changed(t.columns.size(), false);
            for (size_t k = 0; k < cols.size(); ++k) {
                const ColumnInfo& col = t.columns[size_t(cols[k])];
                const Expr& e = *s.assignments[k].second;
                Value v = IsDefaultMarker(e) ? DefaultFor(col) : FitToColumn(Eval(e, &old), col.type, ctx_);
                const Value& o = old[size_t(cols[k])];
                changed[size_t(cols[k])] = v.null != o.null || (!v.null && CompareValues(v, o, ctx_) != 0);
                row[size_t(cols[k])] = std::move(v);
            }
            for (size_t c = 0; c < t.columns.size(); ++c)
                if (row[c].null && !t.columns[c].nullable)
                    throw err::NullNotAllowed(t.columns[c].name, QualifiedTableName(t), "UPDATE");
            CheckChecks(t, row, "UPDATE");
            CheckNullKeys(t, row, src.rowids[i]);
            {
                sqlite3_stmt* up = Current().Prepare(sql);
                StatementUse use(up);
                for (size_t c = 0; c < row.size(); ++c) BindValue(up, int(c + 1), row[c]);
                sqlite3_bind_int64(up, int(row.size() + 1), src.rowids[i]);
                if (Step(up) != SQLITE_DONE) RaiseDuplicate(t, row, sqlite3_errmsg(Current().handle));
            }
            CheckForeignKeys(t, row, "UPDATE", &changed);
            CheckReferences(t, old, "UPDATE", &changed);
            ++count;
        }
        rowCount_ = count;
        EmitDone(true, count);
    });
}

// TRUNCATE TABLE empties the table and restarts its identity at the seed; a table that a
// foreign key refers to cannot be truncated.
void SessionImpl::ExecTruncate(const Statement& s) {
    Atomic(true, [&]() {
        TablePtr t = ResolveTable(s.table, false);
        if (!t)
            throw SqlError(4701, 16, 1, "Cannot find the object \"" + s.table.Written() +
                                            "\" because it does not exist or you do not have permissions.");
        for (auto& other : Current().GetCatalog().tables)
            for (auto& f : other->foreignKeys)
                if (f.refTable == t->id) throw err::TruncateReferenced(s.table.Written());
        Current().Exec("DELETE FROM " + t->Storage() + "; DELETE FROM standin_identity WHERE id=" + std::to_string(t->id));
        engine_.ForgetIdentity(current_->db->id, t->id);
        EmitDone(false, 0);
    });
}

}  // namespace standin
