// SELECT: reading a stored table or a catalogue view, filtering, aggregates, ordering, TOP.
#include <algorithm>

#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Text.h"

namespace standin {

namespace {

// A result column description.
Column MakeColumn(const std::string& name, TypeInfo type, bool nullable = true) {
    Column c;
    c.name = name;
    c.type = type;
    c.nullable = nullable;
    return c;
}

Value Text(const std::string& s, SqlType t = SqlType::NVarChar) { return StringValue(s, t); }
Value Null(SqlType t) { return NullValue(MakeType(t)); }

}  // namespace

// Finds a table of the current database by its (possibly qualified) name.
TablePtr SessionImpl::ResolveTable(const ObjectName& name, bool throwIfMissing) {
    Catalog& cat = Current().GetCatalog();
    TablePtr t;
    std::string dbName = name.Database();
    if (dbName.empty() || EqualNames(dbName, current_->db->name)) {
        t = cat.Find(name.Name());
        std::string schema = name.Schema();
        if (t && !schema.empty() && !EqualNames(schema, t->schema)) t = nullptr;
    }
    if (!t && throwIfMissing) throw err::InvalidObject(name.Written());
    return t;
}

// Reads all rows of a stored table in the order of its primary key, as SQL Server's
// clustered index returns them.
void SessionImpl::LoadRows(Connection& c, const TableInfo& t, RowSource& src) {
    std::string sql = "SELECT rowid";
    for (auto& col : t.columns) sql += ", " + col.storage;
    sql += " FROM " + t.Storage();
    for (auto& k : t.keys) {
        if (!k.primary) continue;
        sql += " ORDER BY ";
        for (size_t i = 0; i < k.columns.size(); ++i) sql += (i ? ", " : "") + t.columns[size_t(k.columns[i])].storage;
    }
    sqlite3_stmt* st = c.Prepare(sql);
    StatementUse use(st);
    while (Step(st) == SQLITE_ROW) {
        src.rowids.push_back(sqlite3_column_int64(st, 0));
        std::vector<Value> row;
        row.reserve(t.columns.size());
        for (size_t i = 0; i < t.columns.size(); ++i) row.push_back(ReadValue(st, int(i + 1), t.columns[i].type));
        src.rows.push_back(std::move(row));
    }
}

// The rows a FROM clause names: a catalogue view or a stored table.
RowSource SessionImpl::LoadSource(const ObjectName& name, const std::string& alias, bool withRows) {
    bool found = false;
    RowSource src = SystemView(name, found);
    if (found) {
        src.tableName = name.Name();
        src.alias = alias;
        return src;
    }
    TablePtr t = ResolveTable(name);
    src.table = t;
    src.tableName = t->name;
    src.alias = alias;
    for (auto& c : t->columns) {
        Column col = MakeColumn(c.name, c.type, c.nullable);
        col.identity = c.identity;
        src.columns.push_back(col);
    }
    if (withRows) LoadRows(Current(), *t, src);
    return src;
}

// sys.databases, sys.tables, INFORMATION_SCHEMA.TABLES and INFORMATION_SCHEMA.COLUMNS.
RowSource SessionImpl::SystemView(const ObjectName& name, bool& found) {
    RowSource src;
    found = false;
    std::string schema = FoldCase(name.Schema()), view = FoldCase(name.Name());
    TypeInfo sysname = MakeType(SqlType::NVarChar, 128);
    std::string dbName = current_->db->name;
    if (schema == "sys" && view == "databases") {
        found = true;
        src.columns = {MakeColumn("name", sysname, true), MakeColumn("database_id", MakeType(SqlType::Int), false),
                       MakeColumn("source_database_id", MakeType(SqlType::Int)),
                       MakeColumn("create_date", MakeType(SqlType::DateTime), false),
                       MakeColumn("compatibility_level", MakeType(SqlType::TinyInt), false),
                       MakeColumn("collation_name", sysname), MakeColumn("user_access", MakeType(SqlType::TinyInt)),
                       MakeColumn("user_access_desc", MakeType(SqlType::NVarChar, 60)),
                       MakeColumn("is_read_only", MakeType(SqlType::Bit)), MakeColumn("state", MakeType(SqlType::TinyInt)),
                       MakeColumn("state_desc", MakeType(SqlType::NVarChar, 60)),
                       MakeColumn("recovery_model", MakeType(SqlType::TinyInt)),
                       MakeColumn("recovery_model_desc", MakeType(SqlType::NVarChar, 60))};
        for (auto& db : engine_.Databases().List()) {
            Value created = Convert(DateTimeValueOf(db->createDays, db->createTicks, SqlType::DateTime2), MakeType(SqlType::DateTime), ctx_);
            src.rows.push_back({Text(db->name), IntValue(db->id), Null(SqlType::Int), created, IntValue(130, SqlType::TinyInt),
                                Text(engine_.Options().collation), IntValue(0, SqlType::TinyInt), Text("MULTI_USER"),
                                IntValue(0, SqlType::Bit), IntValue(0, SqlType::TinyInt), Text("ONLINE"),
                                IntValue(db->id == 2 ? 3 : 1, SqlType::TinyInt), Text(db->id == 2 ? "SIMPLE" : "FULL")});
        }
        return src;
    }
    if (schema != "sys" && schema != "information_schema") return src;
    Catalog& cat = Current().GetCatalog();
    if (schema == "sys" && (view == "tables" || view == "objects")) {
        found = true;
        src.columns = {MakeColumn("name", sysname, false), MakeColumn("object_id", MakeType(SqlType::Int), false),
                       MakeColumn("schema_id", MakeType(SqlType::Int), false), MakeColumn("type", MakeType(SqlType::Char, 2)),
                       MakeColumn("type_desc", MakeType(SqlType::NVarChar, 60)),
                       MakeColumn("create_date", MakeType(SqlType::DateTime), false)};
        for (auto& t : cat.tables) {
            Value created = Convert(DateTimeValueOf(t->createDays, t->createTicks, SqlType::DateTime2), MakeType(SqlType::DateTime), ctx_);
            src.rows.push_back({Text(t->name), IntValue(t->id + 250000000), IntValue(1), Text("U ", SqlType::Char),
                                Text("USER_TABLE"), created});
        }
        return src;
    }
    if (schema == "information_schema" && view == "tables") {
        found = true;
        src.columns = {MakeColumn("TABLE_CATALOG", sysname), MakeColumn("TABLE_SCHEMA", sysname),
                       MakeColumn("TABLE_NAME", sysname, false), MakeColumn("TABLE_TYPE", MakeType(SqlType::VarChar, 10))};
        for (auto& t : cat.tables)
            src.rows.push_back({Text(dbName), Text(t->schema), Text(t->name), Text("BASE TABLE", SqlType::VarChar)});
        return src;
    }
    if (schema == "information_schema" && view == "columns") {
        found = true;
        TypeInfo i = MakeType(SqlType::Int);
        src.columns = {MakeColumn("TABLE_CATALOG", sysname), MakeColumn("TABLE_SCHEMA", sysname),
                       MakeColumn("TABLE_NAME", sysname, false), MakeColumn("COLUMN_NAME", sysname),
                       MakeColumn("ORDINAL_POSITION", i), MakeColumn("COLUMN_DEFAULT", MakeType(SqlType::NVarChar, 4000)),
                       MakeColumn("IS_NULLABLE", MakeType(SqlType::VarChar, 3)), MakeColumn("DATA_TYPE", sysname),
                       MakeColumn("CHARACTER_MAXIMUM_LENGTH", i), MakeColumn("CHARACTER_OCTET_LENGTH", i),
                       MakeColumn("NUMERIC_PRECISION", MakeType(SqlType::TinyInt)),
                       MakeColumn("NUMERIC_PRECISION_RADIX", MakeType(SqlType::SmallInt)), MakeColumn("NUMERIC_SCALE", i),
                       MakeColumn("DATETIME_PRECISION", MakeType(SqlType::SmallInt)),
                       MakeColumn("CHARACTER_SET_CATALOG", sysname), MakeColumn("CHARACTER_SET_SCHEMA", sysname),
                       MakeColumn("CHARACTER_SET_NAME", sysname), MakeColumn("COLLATION_CATALOG", sysname),
                       MakeColumn("COLLATION_SCHEMA", sysname), MakeColumn("COLLATION_NAME", sysname),
                       MakeColumn("DOMAIN_CATALOG", sysname), MakeColumn("DOMAIN_SCHEMA", sysname),
                       MakeColumn("DOMAIN_NAME", sysname)};
        std::string charset = engine_.Options().codePage == 1250 ? "cp1250" : "iso_1";
        for (auto& t : cat.tables) {
            int ord = 0;
            for (auto& c : t->columns) {
                SqlType ty = c.type.type;
                Value maxLen = Null(SqlType::Int), octets = Null(SqlType::Int), prec = Null(SqlType::TinyInt),
                      radix = Null(SqlType::SmallInt), scale = Null(SqlType::Int), dtp = Null(SqlType::SmallInt),
                      cs = Null(SqlType::NVarChar), coll = Null(SqlType::NVarChar);
                if (IsCharacter(ty)) {
                    int64_t n = ty == SqlType::Text ? 2147483647 : ty == SqlType::NText ? 1073741823 : c.type.length;
                    int64_t o = ty == SqlType::Text ? 2147483647 : ty == SqlType::NText ? 2147483646
                                : c.type.length < 0 ? -1 : IsUnicode(ty) ? 2 * c.type.length : c.type.length;
                    maxLen = IntValue(n);
                    octets = IntValue(o);
                    cs = Text(IsUnicode(ty) ? "UNICODE" : charset);
                    coll = Text(engine_.Options().collation);
                } else if (ty == SqlType::Binary || ty == SqlType::VarBinary) {
                    maxLen = IntValue(c.type.length);
                    octets = IntValue(c.type.length);
                } else if (IsNumeric(ty) && ty != SqlType::Bit) {
                    int p = ty == SqlType::TinyInt ? 3 : ty == SqlType::SmallInt ? 5 : ty == SqlType::Int ? 10
                            : ty == SqlType::BigInt ? 19 : ty == SqlType::Real ? 24 : ty == SqlType::Float ? 53
                            : ty == SqlType::Money ? 19 : ty == SqlType::SmallMoney ? 10 : c.type.precision;
                    prec = IntValue(p, SqlType::TinyInt);
                    bool approx = ty == SqlType::Real || ty == SqlType::Float;
                    radix = IntValue(approx ? 2 : 10, SqlType::SmallInt);
                    if (!approx) scale = IntValue(ty == SqlType::Decimal ? c.type.scale : (ty == SqlType::Money || ty == SqlType::SmallMoney) ? 4 : 0);
                } else if (IsDateKind(ty)) {
                    dtp = IntValue(ty == SqlType::DateTime ? 3 : ty == SqlType::DateTime2 ? c.type.scale : 0, SqlType::SmallInt);
                }
                std::string typeName = TypeName(ty);
                if (ty == SqlType::Decimal) typeName = "decimal";
                src.rows.push_back({Text(dbName), Text(t->schema), Text(t->name), Text(c.name), IntValue(++ord),
                                    c.defaultText.empty() ? Null(SqlType::NVarChar) : Text(c.defaultText),
                                    Text(c.nullable ? "YES" : "NO", SqlType::VarChar), Text(typeName), maxLen, octets, prec,
                                    radix, scale, dtp, Null(SqlType::NVarChar), Null(SqlType::NVarChar), cs,
                                    Null(SqlType::NVarChar), Null(SqlType::NVarChar), coll, Null(SqlType::NVarChar),
                                    Null(SqlType::NVarChar), Null(SqlType::NVarChar)});
            }
        }
        return src;
    }
    return src;
}

// SELECT: rows of the source, WHERE, then either one aggregate row or the projected rows
// ordered, made DISTINCT and cut to TOP; a result set and a DONE with its count.
void SessionImpl::ExecSelect(const Statement& s) {
    auto body = [&]() {
        RowSource src;
        bool hasSource = s.hasFrom;
        if (hasSource) src = LoadSource(s.table, s.alias, true);
        const RowSource* sp = hasSource ? &src : nullptr;
        // Expand the select list.
        struct Item { const Expr* expr; int column; std::string name; };
        std::vector<Item> items;
        for (auto& it : s.items) {
            if (!it.expr) {
                if (!hasSource) throw SqlError(263, 16, 1, "Must specify table to select from.", ErrorScope::Batch);
                if (!it.starQualifier.empty() && !EqualNames(it.starQualifier, src.tableName) &&
                    !(src.alias.size() && EqualNames(it.starQualifier, src.alias)))
                    throw SqlError(4104, 16, 1, "The multi-part identifier \"" + it.starQualifier + "\" could not be bound.", ErrorScope::Batch);
                for (size_t c = 0; c < src.columns.size(); ++c) items.push_back({nullptr, int(c), src.columns[c].name});
                continue;
            }
            Bind(*it.expr, sp);
            std::string name = it.alias;
            if (name.empty() && it.expr->kind == ExprKind::Column) name = src.columns[size_t(it.expr->bound)].name;
            items.push_back({it.expr.get(), -1, name});
        }
        if (s.where) Bind(*s.where, sp);
        // Filter.
        std::vector<const std::vector<Value>*> rows;
        std::vector<Value> empty;
        if (hasSource) {
            for (auto& r : src.rows)
                if (!s.where || EvalCondition(*s.where, &r) == 1) rows.push_back(&r);
        } else if (!s.where || EvalCondition(*s.where, &empty) == 1) {
            rows.push_back(&empty);
        }
        ResultSet rs;
        for (auto& it : items) {
            Column c;
            if (it.column >= 0) c = src.columns[size_t(it.column)];
            else {
                c.type = TypeOf(*it.expr, sp);
                c.nullable = true;
                if (it.expr->kind == ExprKind::Column) {
                    c = src.columns[size_t(it.expr->bound)];
                }
            }
            c.name = it.name;
            rs.columns.push_back(c);
        }
        bool aggregate = false;
        for (auto& it : items) if (it.expr && HasAggregate(*it.expr)) aggregate = true;
        if (aggregate) {
            // One row over all filtered rows.
            std::function<Value(const Expr&)> agg = [&](const Expr& e) -> Value {
                if (e.kind == ExprKind::CountStar) return IntValue(int64_t(rows.size()), e.upper == "COUNT_BIG" ? SqlType::BigInt : SqlType::Int);
                if (e.kind == ExprKind::Aggregate) {
                    TypeInfo rt = TypeOf(e, sp);
                    int64_t count = 0;
                    Value best = NullValue(rt), sum = NullValue(rt);
                    std::vector<Value> seen;
                    for (auto* r : rows) {
                        Value v = Eval(*e.args[0], r);
                        if (v.null) continue;
                        if (e.distinct) {
                            bool dup = false;
                            for (auto& x : seen) if (CompareValues(x, v, ctx_) == 0) { dup = true; break; }
                            if (dup) continue;
                            seen.push_back(v);
                        }
                        ++count;
                        if (e.upper == "MIN" && (best.null || CompareValues(v, best, ctx_) < 0)) best = v;
                        if (e.upper == "MAX" && (best.null || CompareValues(v, best, ctx_) > 0)) best = v;
                        if (e.upper == "SUM" || e.upper == "AVG") sum = sum.null ? Convert(v, rt, ctx_) : Convert(Arithmetic('+', sum, v, ctx_), rt, ctx_);
                    }
                    if (e.upper == "COUNT") return IntValue(count);
                    if (e.upper == "COUNT_BIG") return IntValue(count, SqlType::BigInt);
                    if (e.upper == "MIN" || e.upper == "MAX") return best;
                    if (e.upper == "SUM") return sum;
                    if (count == 0) return NullValue(rt);
                    return Convert(Arithmetic('/', sum, IntValue(count), ctx_), rt, ctx_);
                }
                if (e.kind == ExprKind::Column)
                    throw SqlError(8120, 16, 1, "Column '" + src.tableName + "." + e.name +
                                                    "' is invalid in the select list because it is not contained in either an aggregate function or the GROUP BY clause.", ErrorScope::Batch);
                if (e.kind == ExprKind::Arith) return Arithmetic(e.op[0], agg(*e.args[0]), agg(*e.args[1]), ctx_);
                if (e.kind == ExprKind::Negate) return Negate(agg(*e.args[0]));
                if (e.kind == ExprKind::Cast) return Convert(agg(*e.args[0]), e.castType, ctx_);
                if (HasAggregate(e)) throw err::NotSupported("this use of an aggregate");
                return Eval(e, nullptr);
            };
            std::vector<Value> out;
            for (auto& it : items) {
                if (!it.expr) throw SqlError(8120, 16, 1, "Column '" + src.tableName + "." + src.columns[size_t(it.column)].name + "' is invalid in the select list because it is not contained in either an aggregate function or the GROUP BY clause.", ErrorScope::Batch);
                out.push_back(agg(*it.expr));
            }
            rs.rows.push_back(std::move(out));
        } else {
            // Project, then order, DISTINCT and TOP.
            struct Out { std::vector<Value> values; std::vector<Value> keys; };
            std::vector<Out> outs;
            outs.reserve(rows.size());
            std::vector<int> orderProjected(s.orderBy.size(), -1);
            for (size_t k = 0; k < s.orderBy.size(); ++k) {
                Expr& oe = *s.orderBy[k].expr;
                if (oe.kind == ExprKind::Literal && oe.literal.type.type == SqlType::Int) {
                    int64_t n = oe.literal.i;
                    if (n < 1 || n > int64_t(items.size()))
                        throw SqlError(108, 15, 1, "The ORDER BY position number " + std::to_string(n) + " is out of range of the number of items in the select list.", ErrorScope::Batch);
                    orderProjected[k] = int(n - 1);
                    continue;
                }
                if (oe.kind == ExprKind::Column && oe.qualifier.empty()) {
                    for (size_t i = 0; i < s.items.size() && orderProjected[k] < 0; ++i)
                        if (!s.items[i].alias.empty() && EqualNames(s.items[i].alias, oe.name)) {
                            // find the expanded index of this item
                            size_t idx = 0;
                            for (size_t j = 0; j < i; ++j) idx += s.items[j].expr ? 1 : src.columns.size();
                            orderProjected[k] = int(idx);
                        }
                    if (orderProjected[k] >= 0) continue;
                }
                Bind(oe, sp);
            }
            for (auto* r : rows) {
                Out o;
                for (auto& it : items) o.values.push_back(it.column >= 0 ? (*r)[size_t(it.column)] : Eval(*it.expr, r));
                for (size_t k = 0; k < s.orderBy.size(); ++k)
                    o.keys.push_back(orderProjected[k] >= 0 ? o.values[size_t(orderProjected[k])] : Eval(*s.orderBy[k].expr, r));
                outs.push_back(std::move(o));
            }
            if (!s.orderBy.empty()) {
                std::stable_sort(outs.begin(), outs.end(), [&](const Out& a, const Out& b) {
                    for (size_t k = 0; k < s.orderBy.size(); ++k) {
                        const Value &x = a.keys[k], &y = b.keys[k];
                        int c = x.null ? (y.null ? 0 : -1) : y.null ? 1 : CompareValues(x, y, ctx_);
                        if (s.orderBy[k].descending) c = -c;
                        if (c != 0) return c < 0;
                    }
                    return false;
                });
            }
            int64_t limit = -1;
            if (s.top) {
                Value t = Convert(Eval(*s.top, nullptr), MakeType(SqlType::BigInt), ctx_);
                if (t.null || t.i < 0)
                    throw SqlError(1060, 16, 1, "The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer.", ErrorScope::Batch);
                limit = t.i;
            }
            for (auto& o : outs) {
                if (limit >= 0 && int64_t(rs.rows.size()) >= limit) break;
                if (s.distinct) {
                    bool dup = false;
                    for (auto& prev : rs.rows) {
                        bool same = true;
                        for (size_t i = 0; i < prev.size() && same; ++i) {
                            const Value &x = prev[i], &y = o.values[i];
                            same = (x.null && y.null) || (!x.null && !y.null && CompareValues(x, y, ctx_) == 0);
                        }
                        if (same) { dup = true; break; }
                    }
                    if (dup) continue;
                }
                rs.rows.push_back(std::move(o.values));
            }
        }
        int64_t n = int64_t(rs.rows.size());
        rowCount_ = n;
        Emit(std::move(rs));
        EmitDone(true, n);
    };
    if (s.hasFrom) Atomic(false, body);
    else body();
}

}  // namespace standin
