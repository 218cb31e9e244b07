// Expressions: binding column names, evaluating values and conditions, result types.
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Text.h"

namespace standin {

namespace {

// LIKE with % _ [set] [^set], compared case-insensitively as the collation does.
bool LikeMatch(const std::u32string& s, size_t i, const std::u32string& p, size_t j, char32_t esc) {
    while (j < p.size()) {
        char32_t c = p[j];
        if (esc && c == esc && j + 1 < p.size()) {
            if (i >= s.size() || FoldChar(s[i]) != FoldChar(p[j + 1])) return false;
            ++i;
            j += 2;
            continue;
        }
        if (c == '%') {
            while (j < p.size() && p[j] == '%') ++j;
            if (j == p.size()) return true;
            for (size_t k = i; k <= s.size(); ++k)
                if (LikeMatch(s, k, p, j, esc)) return true;
            return false;
        }
        if (i >= s.size()) return false;
        if (c == '_') { ++i; ++j; continue; }
        if (c == '[') {
            size_t k = j + 1;
            bool neg = k < p.size() && p[k] == '^';
            if (neg) ++k;
            bool hit = false;
            size_t start = k;
            while (k < p.size() && (p[k] != ']' || k == start)) {
                if (k + 2 < p.size() && p[k + 1] == '-' && p[k + 2] != ']') {
                    if (FoldChar(s[i]) >= FoldChar(p[k]) && FoldChar(s[i]) <= FoldChar(p[k + 2])) hit = true;
                    k += 3;
                } else {
                    if (FoldChar(s[i]) == FoldChar(p[k])) hit = true;
                    ++k;
                }
            }
            if (k >= p.size()) {   // no closing bracket: a literal '['
                if (s[i] != '[') return false;
                ++i;
                ++j;
                continue;
            }
            if (hit == neg) return false;
            ++i;
            j = k + 1;
            continue;
        }
        if (FoldChar(s[i]) != FoldChar(c)) return false;
        ++i;
        ++j;
    }
    return i == s.size();
}

std::u32string Wide(const std::string& s) {
    std::u32string w;
    for (size_t i = 0; i < s.size();) w += NextCodePoint(s, i);
    return w;
}

// The text without trailing blanks.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// A parameter of the current sp_executesql call by name.
const Parameter* SessionImpl::FindParameter(const std::string& name) const {
    if (!params_) return nullptr;
    for (auto& p : *params_)
        if (EqualNames(p.name, name)) return &p;
    return nullptr;
}

// Whether an expression holds COUNT, MIN, MAX, SUM or AVG.
bool SessionImpl::HasAggregate(const Expr& e) const {
    if (e.kind == ExprKind::Aggregate || e.kind == ExprKind::CountStar) return true;
    for (auto& a : e.args) if (HasAggregate(*a)) return true;
    return false;
}

// Resolves column names against the statement's rows; 207 for a name that is not there.
void SessionImpl::Bind(Expr& e, const RowSource* src) {
    if (e.kind == ExprKind::Column) {
        e.bound = -1;
        if (src) {
            if (!e.qualifier.empty() && !EqualNames(e.qualifier, src->tableName) &&
                !(src->alias.size() && EqualNames(e.qualifier, src->alias)))
                throw SqlError(4104, 16, 1, "The multi-part identifier \"" + e.qualifier + "." + e.name +
                                                "\" could not be bound.", ErrorScope::Batch);
            for (size_t i = 0; i < src->columns.size(); ++i)
                if (EqualNames(src->columns[i].name, e.name)) { e.bound = int(i); break; }
        }
        if (e.bound < 0) throw err::InvalidColumn(e.name);
        return;
    }
    for (auto& a : e.args) Bind(*a, src);
}

// The value of a scalar expression for one row (row may be null when there is no table).
Value SessionImpl::Eval(const Expr& e, const std::vector<Value>* row) {
    switch (e.kind) {
        case ExprKind::Literal:
            if (e.literal.type.type == SqlType::VarChar && !e.literal.null) {
                // a plain string literal is varchar in the collation's code page
                for (unsigned char c : e.literal.s)
                    if (c >= 0x80) {
                        Value v = e.literal;
                        v.s = engine_.Code().Narrow(v.s);
                        return v;
                    }
            }
            return e.literal;
        case ExprKind::Column:
            if (!row || e.bound < 0 || size_t(e.bound) >= row->size())
                throw SqlError(128, 15, 1, "The name \"" + e.name + "\" is not permitted in this context. Valid expressions "
                                           "are constants, constant expressions, and (in some contexts) variables. Column "
                                           "names are not permitted.", ErrorScope::Batch);
            return (*row)[size_t(e.bound)];
        case ExprKind::Param: {
            // The position found last time is tried first: a cached statement sees the same
            // parameters on every execution.
            if (params_ && e.bound >= 0 && size_t(e.bound) < params_->size() &&
                (*params_)[size_t(e.bound)].name == e.name)
                return (*params_)[size_t(e.bound)].value;
            const Parameter* p = FindParameter(e.name);
            if (!p) throw err::MustDeclare(e.name);
            const_cast<Expr&>(e).bound = int(p - params_->data());
            return p->value;
        }
        case ExprKind::SysVar: return SystemVariable(e);
        case ExprKind::Func: return Function(e, row);
        case ExprKind::Negate: return Negate(Eval(*e.args[0], row));
        case ExprKind::Arith: return Arithmetic(e.op[0], Eval(*e.args[0], row), Eval(*e.args[1], row), ctx_);
        case ExprKind::Cast: {
            Value v = Eval(*e.args[0], row);
            Value r = Convert(v, e.castType, ctx_);
            if (!r.null && IsCharacter(e.castType.type) && e.castType.length > 0) {
                r.s = CharPrefix(r.s, size_t(e.castType.length));   // CAST cuts strings silently
                if (e.castType.type == SqlType::Char || e.castType.type == SqlType::NChar) {
                    size_t len = CharLength(r.s);
                    if (len < size_t(e.castType.length)) r.s.append(size_t(e.castType.length) - len, ' ');
                }
            }
            return r;
        }
        case ExprKind::Aggregate: case ExprKind::CountStar:
            throw SqlError(147, 15, 1, "An aggregate may not appear in the WHERE clause unless it is in a subquery "
                                       "contained in a HAVING clause or a select list, and the column being aggregated "
                                       "is an outer reference.", ErrorScope::Batch);
        default: {
            int c = EvalCondition(e, row);
            (void)c;
            throw SqlError(4145, 15, 1, "An expression of non-boolean type specified in a context where a condition is expected.", ErrorScope::Batch);
        }
    }
}

// A condition under three-valued logic: 1 true, 0 false, -1 unknown (a NULL was involved).
int SessionImpl::EvalCondition(const Expr& e, const std::vector<Value>* row) {
    switch (e.kind) {
        case ExprKind::And: {
            int a = EvalCondition(*e.args[0], row);
            if (a == 0) return 0;
            int b = EvalCondition(*e.args[1], row);
            if (b == 0) return 0;
            return a == 1 && b == 1 ? 1 : -1;
        }
        case ExprKind::Or: {
            int a = EvalCondition(*e.args[0], row);
            if (a == 1) return 1;
            int b = EvalCondition(*e.args[1], row);
            if (b == 1) return 1;
            return a == 0 && b == 0 ? 0 : -1;
        }
        case ExprKind::Not: {
            int a = EvalCondition(*e.args[0], row);
            return a < 0 ? -1 : 1 - a;
        }
        case ExprKind::IsNull: {
            bool n = Eval(*e.args[0], row).null;
            return (n != e.negated) ? 1 : 0;
        }
        case ExprKind::Compare: {
            Value a = Eval(*e.args[0], row), b = Eval(*e.args[1], row);
            if (a.null || b.null) return -1;
            int c = CompareValues(a, b, ctx_);
            const std::string& op = e.op;
            bool r = op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0;
            return r ? 1 : 0;
        }
        case ExprKind::Like: {
            Value a = Eval(*e.args[0], row), p = Eval(*e.args[1], row);
            if (a.null || p.null) return -1;
            char32_t esc = 0;
            if (e.args.size() > 2) {
                Value x = Eval(*e.args[2], row);
                if (!x.null && !x.s.empty()) { size_t k = 0; esc = NextCodePoint(x.s, k); }
            }
            std::string text = IsCharacter(a.type.type) ? a.s : ToText(a);
            std::string pat = IsCharacter(p.type.type) ? p.s : ToText(p);
            bool m = LikeMatch(Wide(TrimRight(text)), 0, Wide(pat), 0, esc) || LikeMatch(Wide(text), 0, Wide(pat), 0, esc);
            return m != e.negated ? 1 : 0;
        }
        case ExprKind::In: {
            Value a = Eval(*e.args[0], row);
            if (a.null) return -1;
            bool unknown = false;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Value b = Eval(*e.args[i], row);
                if (b.null) { unknown = true; continue; }
                if (CompareValues(a, b, ctx_) == 0) return e.negated ? 0 : 1;
            }
            if (unknown) return -1;
            return e.negated ? 1 : 0;
        }
        case ExprKind::Between: {
            Value a = Eval(*e.args[0], row), lo = Eval(*e.args[1], row), hi = Eval(*e.args[2], row);
            if (a.null || lo.null || hi.null) return -1;
            bool in = CompareValues(a, lo, ctx_) >= 0 && CompareValues(a, hi, ctx_) <= 0;
            return in != e.negated ? 1 : 0;
        }
        default:
            throw SqlError(4145, 15, 1, "An expression of non-boolean type specified in a context where a condition is expected, near '" + e.text + "'.", ErrorScope::Batch);
    }
}

// @@ variables.
Value SessionImpl::SystemVariable(const Expr& e) {
    const std::string& u = e.upper;
    if (u == "@@TRANCOUNT") return IntValue(tranCount_);
    if (u == "@@VERSION") return StringValue(kVersionText, SqlType::NVarChar);
    if (u == "@@SPID") return IntValue(spid_, SqlType::SmallInt);
    if (u == "@@ROWCOUNT") return IntValue(rowCount_);
    if (u == "@@ERROR") return IntValue(0);
    if (u == "@@DATEFIRST") return IntValue(dateFirst_, SqlType::TinyInt);
    if (u == "@@LANGUAGE") return StringValue(language_, SqlType::NVarChar);
    if (u == "@@SERVERNAME") return StringValue("STANDIN", SqlType::NVarChar);
    if (u == "@@SERVICENAME") return StringValue("MSSQLSERVER", SqlType::NVarChar);
    if (u == "@@MAX_PRECISION") return IntValue(38, SqlType::TinyInt);
    if (u == "@@TEXTSIZE") return IntValue(2147483647);
    if (u == "@@OPTIONS") return IntValue(5496);
    if (u == "@@IDENTITY") {
        if (!lastIdentity_) return NullValue(MakeType(SqlType::Decimal, 0, 38, 0));
        return Convert(*lastIdentity_, MakeType(SqlType::Decimal, 0, 38, 0), ctx_);
    }
    throw err::MustDeclare(e.name);
}

// The built-in functions the stand-in knows.
Value SessionImpl::Function(const Expr& e, const std::vector<Value>* row) {
    const std::string& u = e.upper;
    auto arg = [&](size_t i) { return Eval(*e.args.at(i), row); };
    auto need = [&](size_t n) {
        if (e.args.size() != n)
            throw SqlError(174, 15, 1, "The " + FoldCase(e.name) + " function requires " + std::to_string(n) +
                                           " argument(s).", ErrorScope::Batch);
    };
    if (u == "DEFAULT") throw SqlError(156, 15, 1, "Incorrect syntax near the keyword 'DEFAULT'.", ErrorScope::Batch);
    if (u == "DB_NAME") {
        if (e.args.empty()) return StringValue(current_->db->name, SqlType::NVarChar);
        Value id = Convert(arg(0), MakeType(SqlType::Int), ctx_);
        if (id.null) return NullValue(MakeType(SqlType::NVarChar, 128));
        DatabasePtr db = engine_.Databases().FindById(int32_t(id.i));
        return db ? StringValue(db->name, SqlType::NVarChar) : NullValue(MakeType(SqlType::NVarChar, 128));
    }
    if (u == "DB_ID") {
        if (e.args.empty()) return IntValue(current_->db->id, SqlType::SmallInt);
        Value n = arg(0);
        DatabasePtr db = n.null ? nullptr : engine_.Databases().Find(n.s);
        return db ? IntValue(db->id, SqlType::SmallInt) : NullValue(MakeType(SqlType::SmallInt));
    }
    if (u == "GETDATE" || u == "CURRENT_TIMESTAMP" || u == "SYSDATETIME") {
        int32_t d;
        int64_t t;
        NowLocal(d, t);
        return Convert(DateTimeValueOf(d, t, SqlType::DateTime2), MakeType(u == "SYSDATETIME" ? SqlType::DateTime2 : SqlType::DateTime, 0, 0, 7), ctx_);
    }
    if (u == "SCOPE_IDENTITY") {
        if (!lastIdentity_) return NullValue(MakeType(SqlType::Decimal, 0, 38, 0));
        return Convert(*lastIdentity_, MakeType(SqlType::Decimal, 0, 38, 0), ctx_);
    }
    if (u == "IDENT_CURRENT" || u == "OBJECT_ID") {
        need(u == "OBJECT_ID" ? e.args.size() : 1);
        Value n = arg(0);
        if (n.null) return NullValue(MakeType(SqlType::Int));
        ObjectName on;
        std::string part;
        for (size_t i = 0; i <= n.s.size(); ++i) {
            if (i == n.s.size() || n.s[i] == '.') {
                if (part.size() > 1 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
                on.parts.push_back(part);
                part.clear();
            } else {
                part += n.s[i];
            }
        }
        TablePtr t = ResolveTable(on, false);
        if (!t) return NullValue(MakeType(u == "OBJECT_ID" ? SqlType::Int : SqlType::Decimal, 0, 38, 0));
        if (u == "OBJECT_ID") return IntValue(int64_t(t->id) + 1000000000LL / 4);
        int64_t cur;
        bool used;
        CurrentIdentity(*t, cur, used);
        if (!used) cur = t->seed;
        return DecimalValue(cur, 38, 0);
    }
    if (u == "ISNULL") {
        need(2);
        Value a = arg(0);
        if (!a.null) return a;
        return Convert(arg(1), a.type, ctx_);
    }
    if (u == "COALESCE") {
        for (size_t i = 0; i < e.args.size(); ++i) {
            Value v = arg(i);
            if (!v.null) return v;
        }
        return NullValue(MakeType(SqlType::Int));
    }
    if (u == "LEN") {
        need(1);
        Value a = arg(0);
        if (a.null) return NullValue(MakeType(SqlType::Int));
        return IntValue(int64_t(CharLength(TrimRight(IsCharacter(a.type.type) ? a.s : ToText(a)))));
    }
    if (u == "DATALENGTH") {
        need(1);
        Value a = arg(0);
        if (a.null) return NullValue(MakeType(SqlType::Int));
        if (IsUnicode(a.type.type)) return IntValue(int64_t(Utf16Length(a.s) * 2));
        if (IsCharacter(a.type.type) || a.type.type == SqlType::VarBinary || a.type.type == SqlType::Binary)
            return IntValue(int64_t(IsCharacter(a.type.type) ? CharLength(a.s) : a.s.size()));
        return IntValue(8);
    }
    if (u == "UPPER" || u == "LOWER" || u == "LTRIM" || u == "RTRIM") {
        need(1);
        Value a = arg(0);
        if (a.null) return a;
        std::string s = IsCharacter(a.type.type) ? a.s : ToText(a);
        if (u == "LOWER") s = FoldCase(s);
        else if (u == "UPPER") {
            std::string o;
            for (size_t i = 0; i < s.size();) {
                char32_t c = NextCodePoint(s, i);
                char32_t up = c;
                if (c >= 'a' && c <= 'z') up = c - 32;
                else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) up = c - 32;
                else if (c >= 0x100 && c <= 0x17F && FoldChar(c - 1) == c && c != 0x131) up = c - 1;
                AppendUtf8(o, up);
            }
            s = o;
        } else if (u == "LTRIM") s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
        else s = TrimRight(s);
        return StringValue(s, IsUnicode(a.type.type) ? SqlType::NVarChar : SqlType::VarChar);
    }
    if (u == "ABS") {
        need(1);
        Value a = arg(0);
        if (a.null) return a;
        Value zero = IntValue(0);
        return CompareValues(a, zero, ctx_) < 0 ? Negate(a) : a;
    }
    if (u == "SUSER_SNAME" || u == "USER_NAME" || u == "SUSER_NAME" || u == "CURRENT_USER")
        return StringValue("dbo", SqlType::NVarChar);
    if (u == "SERVERPROPERTY") {
        need(1);
        Value a = arg(0);
        std::string p = FoldCase(a.s);
        if (p == "productversion") return StringValue("13.0.6300.2", SqlType::NVarChar);
        if (p == "productlevel") return StringValue("SP3", SqlType::NVarChar);
        if (p == "edition") return StringValue("Developer Edition (64-bit)", SqlType::NVarChar);
        if (p == "collation") return StringValue(engine_.Options().collation, SqlType::NVarChar);
        if (p == "servername" || p == "machinename") return StringValue("STANDIN", SqlType::NVarChar);
        if (p == "engineedition") return IntValue(3);
        return NullValue(MakeType(SqlType::NVarChar, 128));
    }
    throw SqlError(195, 15, 10, "'" + e.name + "' is not a recognized built-in function name.", ErrorScope::Batch);
}

// The type an expression yields, for the column descriptions of a result.
TypeInfo SessionImpl::TypeOf(const Expr& e, const RowSource* src) {
    switch (e.kind) {
        case ExprKind::Literal:
            if (IsCharacter(e.literal.type.type)) return MakeType(e.literal.type.type, std::max<int>(1, int(CharLength(e.literal.s))));
            return e.literal.type;
        case ExprKind::Column: return src->columns[size_t(e.bound)].type;
        case ExprKind::Param: {
            const Parameter* p = FindParameter(e.name);
            return p ? p->value.type : MakeType(SqlType::Int);
        }
        case ExprKind::Cast: return e.castType;
        case ExprKind::Negate: return TypeOf(*e.args[0], src);
        case ExprKind::Arith: {
            TypeInfo a = TypeOf(*e.args[0], src), b = TypeOf(*e.args[1], src);
            if (e.op == "+" && IsCharacter(a.type) && IsCharacter(b.type))
                return MakeType(IsUnicode(a.type) || IsUnicode(b.type) ? SqlType::NVarChar : SqlType::VarChar, 8000);
            TypeInfo t = CommonType(a, b);
            if (t.type == SqlType::Decimal) t.precision = 38;
            if (t.type == SqlType::Bit || t.type == SqlType::TinyInt || t.type == SqlType::SmallInt) t = MakeType(SqlType::Int);
            return t;
        }
        case ExprKind::CountStar: return MakeType(e.upper == "COUNT_BIG" ? SqlType::BigInt : SqlType::Int);
        case ExprKind::Aggregate: {
            if (e.upper == "COUNT") return MakeType(SqlType::Int);
            if (e.upper == "COUNT_BIG") return MakeType(SqlType::BigInt);
            TypeInfo a = TypeOf(*e.args[0], src);
            if (e.upper == "SUM" || e.upper == "AVG") {
                if (IsInteger(a.type)) return MakeType(e.upper == "SUM" && a.type == SqlType::BigInt ? SqlType::BigInt : SqlType::Int);
                if (a.type == SqlType::Decimal) return MakeType(SqlType::Decimal, 0, 38, e.upper == "AVG" ? std::max(6, a.scale) : a.scale);
                if (a.type == SqlType::Real) return MakeType(SqlType::Float, 0, 53);
            }
            return a;
        }
        case ExprKind::SysVar: {
            if (e.upper == "@@VERSION") return MakeType(SqlType::NVarChar, 300);
            if (e.upper == "@@LANGUAGE" || e.upper == "@@SERVERNAME" || e.upper == "@@SERVICENAME") return MakeType(SqlType::NVarChar, 128);
            if (e.upper == "@@SPID") return MakeType(SqlType::SmallInt);
            if (e.upper == "@@DATEFIRST" || e.upper == "@@MAX_PRECISION") return MakeType(SqlType::TinyInt);
            if (e.upper == "@@IDENTITY") return MakeType(SqlType::Decimal, 0, 38, 0);
            return MakeType(SqlType::Int);
        }
        case ExprKind::Func: {
            const std::string& u = e.upper;
            if (u == "DB_NAME" || u == "SUSER_SNAME" || u == "USER_NAME" || u == "SUSER_NAME" || u == "CURRENT_USER")
                return MakeType(SqlType::NVarChar, 128);
            if (u == "DB_ID") return MakeType(SqlType::SmallInt);
            if (u == "GETDATE" || u == "CURRENT_TIMESTAMP") return MakeType(SqlType::DateTime);
            if (u == "SYSDATETIME") return MakeType(SqlType::DateTime2, 0, 27, 7);
            if (u == "SCOPE_IDENTITY" || u == "IDENT_CURRENT") return MakeType(SqlType::Decimal, 0, 38, 0);
            if (u == "OBJECT_ID" || u == "LEN" || u == "DATALENGTH" || u == "ENGINEEDITION") return MakeType(SqlType::Int);
            if (u == "ISNULL" || u == "ABS" || u == "COALESCE") return TypeOf(*e.args.at(0), src);
            if (u == "UPPER" || u == "LOWER" || u == "LTRIM" || u == "RTRIM") {
                TypeInfo a = TypeOf(*e.args.at(0), src);
                return IsCharacter(a.type) ? a : MakeType(SqlType::VarChar, 30);
            }
            if (u == "SERVERPROPERTY") return MakeType(SqlType::NVarChar, 128);
            return MakeType(SqlType::Int);
        }
        default: return MakeType(SqlType::Int);
    }
}

}  // namespace standin
