// The recursive-descent parser for the T-SQL the stand-in understands.
#include "engine/Parser.h"

#include <cstdlib>

#include "engine/Errors.h"
#include "engine/Lexer.h"
#include "engine/Values.h"

namespace standin {

namespace {

// Maps a type name (upper-cased) to its type; false when SQL Server has no such type here.
bool TypeFromName(const std::string& u, SqlType& t) {
    static const struct { const char* n; SqlType t; } names[] = {
        {"BIT", SqlType::Bit}, {"TINYINT", SqlType::TinyInt}, {"SMALLINT", SqlType::SmallInt}, {"INT", SqlType::Int},
        {"INTEGER", SqlType::Int}, {"BIGINT", SqlType::BigInt}, {"REAL", SqlType::Real}, {"FLOAT", SqlType::Float},
        {"SMALLMONEY", SqlType::SmallMoney}, {"MONEY", SqlType::Money}, {"DECIMAL", SqlType::Decimal},
        {"NUMERIC", SqlType::Decimal}, {"DEC", SqlType::Decimal}, {"SMALLDATETIME", SqlType::SmallDateTime},
        {"DATETIME", SqlType::DateTime}, {"DATE", SqlType::Date}, {"DATETIME2", SqlType::DateTime2},
        {"CHAR", SqlType::Char}, {"CHARACTER", SqlType::Char}, {"VARCHAR", SqlType::VarChar}, {"TEXT", SqlType::Text},
        {"NCHAR", SqlType::NChar}, {"NVARCHAR", SqlType::NVarChar}, {"NTEXT", SqlType::NText},
        {"BINARY", SqlType::Binary}, {"VARBINARY", SqlType::VarBinary}, {"IMAGE", SqlType::VarBinary},
        {"SYSNAME", SqlType::NVarChar}};
    for (auto& n : names) if (u == n.n) { t = n.t; return true; }
    return false;
}

// Completes a type with the defaults SQL Server gives when no length or precision is written.
TypeInfo FinishType(const std::string& u, SqlType t, int a, int b, bool hasA, bool hasB, bool max) {
    TypeInfo ti = MakeType(t);
    switch (t) {
        case SqlType::Char: case SqlType::VarChar: case SqlType::NChar: case SqlType::NVarChar:
        case SqlType::Binary: case SqlType::VarBinary:
            ti.length = max ? -1 : hasA ? a : 1;
            if (u == "SYSNAME") ti.length = 128;
            if (u == "IMAGE") ti.length = -1;
            break;
        case SqlType::Text: case SqlType::NText: ti.length = -1; break;
        case SqlType::Decimal: ti.precision = hasA ? a : 18; ti.scale = hasB ? b : 0; break;
        case SqlType::Float:
            if (hasA && a <= 24) { ti.type = SqlType::Real; ti.precision = 24; }
            else ti.precision = 53;
            break;
        case SqlType::Real: ti.precision = 24; break;
        case SqlType::DateTime2: ti.scale = hasA ? a : 7; ti.precision = ti.scale ? 20 + ti.scale : 19; break;
        default: break;
    }
    return ti;
}

class Parser {
public:
    Parser(const std::string& sql) : sql_(sql), toks_(Tokenize(sql)) {}

    // Parses all statements of the batch.
    std::shared_ptr<Batch> ParseAll() {
        auto batch = std::make_shared<Batch>();
        while (!AtEnd()) {
            if (IsSymbol(";")) { Next(); continue; }
            batch->statements.push_back(ParseStatement());
        }
        return batch;
    }

    // An expression that must be all of the text.
    ExprPtr ParseLoneExpression() {
        ExprPtr e = ParseExpr();
        if (!AtEnd()) Fail();
        return e;
    }

    // A type declaration that must be all of the text.
    bool ParseLoneType(TypeInfo& t) {
        if (!(Peek().kind == Token::Name || Peek().kind == Token::QuotedName)) return false;
        try {
            t = ParseType(1);
        } catch (const SqlError&) {
            return false;
        }
        return AtEnd();
    }

private:
    const std::string& sql_;
    std::vector<Token> toks_;
    size_t pos_ = 0;

    const Token& Peek(size_t k = 0) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
    const Token& Next() { const Token& t = toks_[pos_]; if (pos_ + 1 < toks_.size()) ++pos_; return t; }
    bool AtEnd() const { return Peek().kind == Token::End; }
    bool IsSymbol(const char* s, size_t k = 0) const { return Peek(k).kind == Token::Symbol && Peek(k).text == s; }
    bool IsWord(const char* w, size_t k = 0) const { return Peek(k).kind == Token::Name && Peek(k).upper == w; }
    bool AcceptWord(const char* w) { if (IsWord(w)) { Next(); return true; } return false; }
    bool AcceptSymbol(const char* s) { if (IsSymbol(s)) { Next(); return true; } return false; }

    // Raises the syntax error SQL Server gives at the current token.
    [[noreturn]] void Fail() {
        const Token* t = &Peek();
        if (t->kind == Token::End && pos_ > 0) t = &toks_[pos_ - 1];
        SqlError e = t->kind == Token::Name && t->reserved ? err::SyntaxNearKeyword(t->text) : err::SyntaxNear(t->text);
        e.line = t->line;
        throw e;
    }
    void ExpectWord(const char* w) { if (!AcceptWord(w)) Fail(); }
    void ExpectSymbol(const char* s) { if (!AcceptSymbol(s)) Fail(); }

    // A name: a plain word that is not reserved, or a delimited one.
    std::string ParseName() {
        const Token& t = Peek();
        if (t.kind == Token::QuotedName || (t.kind == Token::Name && !t.reserved)) { Next(); return t.text; }
        Fail();
    }
    // Whether a name comes next.
    bool PeekName() const {
        const Token& t = Peek();
        return t.kind == Token::QuotedName || (t.kind == Token::Name && !t.reserved);
    }

    // [server.][db.][schema.]name
    ObjectName ParseObjectName() {
        ObjectName o;
        o.line = Peek().line;
        o.parts.push_back(ParseName());
        while (IsSymbol(".")) {
            Next();
            if (IsSymbol(".")) { o.parts.push_back(""); continue; }   // db..table
            o.parts.push_back(ParseName());
        }
        if (o.parts.size() > 4) Fail();
        return o;
    }

    // ( name [ASC|DESC], ... )
    std::vector<std::string> ParseNameList(bool allowOrder) {
        std::vector<std::string> names;
        ExpectSymbol("(");
        do {
            names.push_back(ParseName());
            if (allowOrder) { if (!AcceptWord("ASC")) AcceptWord("DESC"); }
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
        return names;
    }

    // A type: name [ ( n | max | p , s ) ].  position numbers the column for error 2715.
    TypeInfo ParseType(int position, const std::string& owner = std::string()) {
        std::string name;
        if (Peek().kind == Token::QuotedName) name = Next().text;
        else if (Peek().kind == Token::Name) name = Next().text;
        else Fail();
        if (IsSymbol(".")) { Next(); name = ParseName(); }   // [sys].[int]
        std::string u = name;
        for (char& c : u) if (c >= 'a' && c <= 'z') c -= 32;
        if (u == "DOUBLE" && AcceptWord("PRECISION")) u = "FLOAT";
        if ((u == "CHAR" || u == "CHARACTER" || u == "NCHAR") && AcceptWord("VARYING")) u = u == "NCHAR" ? "NVARCHAR" : "VARCHAR";
        SqlType t;
        if (!TypeFromName(u, t)) throw err::UnknownType(position, name);
        int a = 0, b = 0;
        bool hasA = false, hasB = false, max = false;
        if (AcceptSymbol("(")) {
            if (IsWord("MAX")) { Next(); max = true; }
            else {
                if (Peek().kind != Token::Integer) Fail();
                a = std::atoi(Next().text.c_str());
                hasA = true;
                if (AcceptSymbol(",")) {
                    if (Peek().kind != Token::Integer) Fail();
                    b = std::atoi(Next().text.c_str());
                    hasB = true;
                }
            }
            ExpectSymbol(")");
        }
        if (max && !(t == SqlType::VarChar || t == SqlType::NVarChar || t == SqlType::VarBinary))
            throw SqlError(2716, 16, 1, "Column, parameter, or variable #" + std::to_string(position) +
                                            ": Cannot specify a column width on data type " + name + ".", ErrorScope::Batch);
        if (hasA && (t == SqlType::Char || t == SqlType::VarChar || t == SqlType::Binary || t == SqlType::VarBinary) &&
            (a < 1 || a > 8000))
            throw SqlError(131, 15, 2, "The size (" + std::to_string(a) + ") given to the column '" + owner + "' exceeds the maximum allowed for any data type (8000).", ErrorScope::Batch);
        if (hasA && (t == SqlType::NChar || t == SqlType::NVarChar) && (a < 1 || a > 4000))
            throw SqlError(2717, 16, 2, "The size (" + std::to_string(a) + ") given to the parameter '" + owner + "' exceeds the maximum allowed (4000).", ErrorScope::Batch);
        if (t == SqlType::Decimal && hasA && (a < 1 || a > 38 || b > a))
            throw SqlError(2750, 16, 1, "Column or parameter #" + std::to_string(position) + ": Specified column precision " + std::to_string(a) + " is greater than the maximum precision of 38.", ErrorScope::Batch);
        return FinishType(u, t, a, b, hasA, hasB, max);
    }

    // WITH ( option = value, ... ) as index options are written; the values are not used.
    void SkipWithOptions() {
        ExpectSymbol("(");
        int depth = 1;
        while (depth > 0) {
            if (AtEnd()) Fail();
            if (IsSymbol("(")) ++depth;
            if (IsSymbol(")")) --depth;
            Next();
        }
    }
    // ON [PRIMARY] / TEXTIMAGE_ON [PRIMARY] after tables and indexes.
    void SkipStorageClauses() {
        for (;;) {
            if (IsWord("ON") || IsWord("TEXTIMAGE_ON") || IsWord("FILESTREAM_ON")) {
                Next();
                if (Peek().kind == Token::QuotedName || Peek().kind == Token::Name || Peek().kind == Token::String) Next();
                else Fail();
                if (AcceptSymbol("(")) { ParseName(); ExpectSymbol(")"); }   // partition scheme column
                continue;
            }
            break;
        }
    }

    // ----- expressions -----
    ExprPtr Make(ExprKind k) { auto e = std::make_unique<Expr>(); e->kind = k; return e; }

    ExprPtr ParseExpr() { return ParseOr(); }
    // Conditions and expressions by precedence: OR, AND, NOT, predicates, + -, * / %, unary.
    ExprPtr ParseOr() {
        ExprPtr l = ParseAnd();
        while (IsWord("OR")) {
            Next();
            auto e = Make(ExprKind::Or);
            e->args.push_back(std::move(l));
            e->args.push_back(ParseAnd());
            l = std::move(e);
        }
        return l;
    }
    ExprPtr ParseAnd() {
        ExprPtr l = ParseNot();
        while (IsWord("AND")) {
            Next();
            auto e = Make(ExprKind::And);
            e->args.push_back(std::move(l));
            e->args.push_back(ParseNot());
            l = std::move(e);
        }
        return l;
    }
    ExprPtr ParseNot() {
        if (IsWord("NOT")) {
            Next();
            auto e = Make(ExprKind::Not);
            e->args.push_back(ParseNot());
            return e;
        }
        return ParsePredicate();
    }
    ExprPtr ParsePredicate() {
        ExprPtr l = ParseAdditive();
        if (Peek().kind == Token::Symbol) {
            static const char* ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
            for (const char* op : ops) {
                if (Peek().text == op) {
                    Next();
                    auto e = Make(ExprKind::Compare);
                    e->op = op;
                    if (e->op == "!=") e->op = "<>";
                    if (e->op == "!<") e->op = ">=";
                    if (e->op == "!>") e->op = "<=";
                    e->args.push_back(std::move(l));
                    e->args.push_back(ParseAdditive());
                    return e;
                }
            }
        }
        if (IsWord("IS")) {
            Next();
            auto e = Make(ExprKind::IsNull);
            e->negated = AcceptWord("NOT");
            ExpectWord("NULL");
            e->args.push_back(std::move(l));
            return e;
        }
        bool neg = false;
        if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("IN", 1) || IsWord("BETWEEN", 1))) { Next(); neg = true; }
        if (AcceptWord("LIKE")) {
            auto e = Make(ExprKind::Like);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->args.push_back(ParseAdditive());
            if (AcceptWord("ESCAPE")) e->args.push_back(ParseAdditive());
            return e;
        }
        if (AcceptWord("IN")) {
            auto e = Make(ExprKind::In);
            e->negated = neg;
            e->args.push_back(std::move(l));
            ExpectSymbol("(");
            if (IsWord("SELECT")) throw err::NotSupported("subqueries");
            do e->args.push_back(ParseExpr()); while (AcceptSymbol(","));
            ExpectSymbol(")");
            return e;
        }
        if (AcceptWord("BETWEEN")) {
            auto e = Make(ExprKind::Between);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->args.push_back(ParseAdditive());
            ExpectWord("AND");
            e->args.push_back(ParseAdditive());
            return e;
        }
        if (neg) Fail();
        return l;
    }
    ExprPtr ParseAdditive() {
        ExprPtr l = ParseMultiplicative();
        while (IsSymbol("+") || IsSymbol("-")) {
            auto e = Make(ExprKind::Arith);
            e->op = Next().text;
            e->args.push_back(std::move(l));
            e->args.push_back(ParseMultiplicative());
            l = std::move(e);
        }
        return l;
    }
    ExprPtr ParseMultiplicative() {
        ExprPtr l = ParseUnary();
        while (IsSymbol("*") || IsSymbol("/") || IsSymbol("%")) {
            auto e = Make(ExprKind::Arith);
            e->op = Next().text;
            e->args.push_back(std::move(l));
            e->args.push_back(ParseUnary());
            l = std::move(e);
        }
        return l;
    }
    ExprPtr ParseUnary() {
        if (IsSymbol("-")) {
            Next();
            ExprPtr inner = ParseUnary();
            if (inner->kind == ExprKind::Literal && !inner->literal.null && IsNumeric(inner->literal.type.type)) {
                inner->literal = Negate(inner->literal);
                return inner;
            }
            auto e = Make(ExprKind::Negate);
            e->args.push_back(std::move(inner));
            return e;
        }
        if (IsSymbol("+")) { Next(); return ParseUnary(); }
        return ParsePrimary();
    }

    // A number literal with the type SQL Server gives it: int, then bigint/numeric; a point
    // makes numeric(p,s); an exponent makes float.
    Value NumberLiteral(const Token& t) {
        if (t.kind == Token::Float) return FloatValue(std::strtod(t.text.c_str(), nullptr));
        std::string digits;
        int scale = 0;
        bool dot = false;
        for (char c : t.text) {
            if (c == '.') { dot = true; continue; }
            digits += c;
            if (dot) ++scale;
        }
        size_t nz = digits.find_first_not_of('0');
        std::string sig = nz == std::string::npos ? "0" : digits.substr(nz);
        if (sig.size() > 38) throw SqlError(1007, 15, 1, "The number '" + t.text + "' is out of the range for numeric representation (maximum precision 38).", ErrorScope::Batch);
        __int128 v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        if (t.kind == Token::Integer && v <= INT32_MAX) return IntValue(int64_t(v));
        int precision = std::max<int>(int(sig.size()), scale);
        if (scale == 0 && t.kind == Token::Integer) precision = int(sig.size());
        if (precision < 1) precision = 1;
        return DecimalValue(v, std::max(precision, scale), scale);
    }

    // Literals, parameters, @@variables, parentheses, CAST/CONVERT, functions and column names.
    ExprPtr ParsePrimary() {
        const Token& t = Peek();
        size_t begin = t.begin;
        ExprPtr e;
        switch (t.kind) {
            case Token::String: case Token::NString: {
                e = Make(ExprKind::Literal);
                e->literal = StringValue(t.text, t.kind == Token::NString ? SqlType::NVarChar : SqlType::VarChar);
                Next();
                break;
            }
            case Token::Integer: case Token::Decimal: case Token::Float:
                e = Make(ExprKind::Literal);
                e->literal = NumberLiteral(t);
                Next();
                break;
            case Token::Binary: {
                e = Make(ExprKind::Literal);
                std::string bytes;
                std::string hex = t.text.substr(2);
                if (hex.size() % 2) hex = "0" + hex;
                for (size_t k = 0; k < hex.size(); k += 2) bytes += char(std::strtol(hex.substr(k, 2).c_str(), nullptr, 16));
                e->literal = StringValue(bytes, SqlType::VarBinary);
                Next();
                break;
            }
            case Token::Variable:
                e = Make(ExprKind::Param);
                e->name = t.text;
                e->upper = t.upper;
                Next();
                break;
            case Token::SysVariable:
                e = Make(ExprKind::SysVar);
                e->name = t.text;
                e->upper = t.upper;
                Next();
                break;
            case Token::Symbol:
                if (t.text == "(") {
                    Next();
                    if (IsWord("SELECT")) throw err::NotSupported("subqueries");
                    e = ParseExpr();
                    ExpectSymbol(")");
                    break;
                }
                Fail();
            case Token::Name:
                if (t.upper == "NULL") {
                    Next();
                    e = Make(ExprKind::Literal);
                    e->literal = NullValue(MakeType(SqlType::Int));
                    break;
                }
                if (t.upper == "CAST" && IsSymbol("(", 1)) {
                    Next(); Next();
                    e = Make(ExprKind::Cast);
                    e->args.push_back(ParseExpr());
                    ExpectWord("AS");
                    e->castType = ParseType(1);
                    ExpectSymbol(")");
                    break;
                }
                if (t.upper == "CONVERT" && IsSymbol("(", 1)) {
                    Next(); Next();
                    e = Make(ExprKind::Cast);
                    e->castType = ParseType(1);
                    ExpectSymbol(",");
                    e->args.push_back(ParseExpr());
                    if (AcceptSymbol(",")) ParseExpr();   // style: not used
                    ExpectSymbol(")");
                    break;
                }
                if (t.reserved && !IsSymbol("(", 1) && t.upper != "CURRENT_TIMESTAMP") Fail();
                [[fallthrough]];
            case Token::QuotedName: {
                if (t.kind == Token::Name && IsSymbol("(", 1)) {
                    e = ParseFunction();
                    break;
                }
                if (t.kind == Token::Name && t.upper == "CURRENT_TIMESTAMP") {
                    Next();
                    e = Make(ExprKind::Func);
                    e->name = "GETDATE";
                    e->upper = "GETDATE";
                    break;
                }
                e = Make(ExprKind::Column);
                std::vector<std::string> parts;
                parts.push_back(Next().text);
                while (IsSymbol(".")) {
                    Next();
                    if (IsSymbol("*")) Fail();
                    parts.push_back(ParseName());
                }
                e->name = parts.back();
                if (parts.size() >= 2) e->qualifier = parts[parts.size() - 2];
                break;
            }
            default: Fail();
        }
        e->text = sql_.substr(begin, toks_[pos_ - 1].end - begin);
        return e;
    }

    // name( args ); aggregates take * or DISTINCT.
    ExprPtr ParseFunction() {
        const Token& t = Next();
        auto e = Make(ExprKind::Func);
        e->name = t.text;
        e->upper = t.upper;
        ExpectSymbol("(");
        bool aggregate = e->upper == "COUNT" || e->upper == "MIN" || e->upper == "MAX" || e->upper == "SUM" ||
                         e->upper == "AVG" || e->upper == "COUNT_BIG";
        if (aggregate) {
            e->kind = ExprKind::Aggregate;
            if ((e->upper == "COUNT" || e->upper == "COUNT_BIG") && IsSymbol("*")) {
                Next();
                e->kind = ExprKind::CountStar;
                ExpectSymbol(")");
                return e;
            }
            if (AcceptWord("DISTINCT")) e->distinct = true;
            else AcceptWord("ALL");
            e->args.push_back(ParseExpr());
            ExpectSymbol(")");
            return e;
        }
        if (!IsSymbol(")")) {
            do e->args.push_back(ParseExpr()); while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
        return e;
    }

    // ----- statements -----
    StatementPtr NewStatement(StmtKind k, int line) {
        auto s = std::make_unique<Statement>();
        s->kind = k;
        s->line = line;
        return s;
    }

    // One statement, chosen by its first word; a name alone is a procedure call.
    StatementPtr ParseStatement() {
        const Token& t = Peek();
        int line = t.line;
        if (t.kind != Token::Name) Fail();
        const std::string& u = t.upper;
        if (u == "SELECT") return ParseSelect();
        if (u == "INSERT") return ParseInsert();
        if (u == "UPDATE") return ParseUpdate();
        if (u == "DELETE") return ParseDelete();
        if (u == "TRUNCATE") {
            Next();
            ExpectWord("TABLE");
            auto s = NewStatement(StmtKind::Truncate, line);
            s->table = ParseObjectName();
            return s;
        }
        if (u == "CREATE") return ParseCreate();
        if (u == "ALTER") return ParseAlter();
        if (u == "DROP") return ParseDrop();
        if (u == "USE") {
            Next();
            auto s = NewStatement(StmtKind::Use, line);
            s->name = ParseName();
            return s;
        }
        if (u == "SET") return ParseSet();
        if (u == "BEGIN") {
            Next();
            if (AcceptWord("DISTRIBUTED")) {}
            if (!AcceptWord("TRAN") && !AcceptWord("TRANSACTION")) {
                if (IsWord("TRY")) throw err::NotSupported("BEGIN TRY");
                throw err::NotSupported("BEGIN ... END blocks");
            }
            auto s = NewStatement(StmtKind::BeginTran, line);
            if (PeekName() && !IsWord("WITH")) s->name = ParseName();
            else if (Peek().kind == Token::Variable) s->name = Next().text;
            if (IsWord("WITH") && IsWord("MARK", 1)) { Next(); Next(); if (Peek().kind == Token::String) Next(); }
            return s;
        }
        if (u == "COMMIT" || u == "ROLLBACK") {
            Next();
            auto s = NewStatement(u == "COMMIT" ? StmtKind::CommitTran : StmtKind::RollbackTran, line);
            if (AcceptWord("TRAN") || AcceptWord("TRANSACTION") || AcceptWord("WORK")) {
                if (PeekName()) s->name = ParseName();
                else if (Peek().kind == Token::Variable) s->name = Next().text;
            }
            return s;
        }
        if (u == "SAVE") {
            Next();
            if (!AcceptWord("TRAN")) ExpectWord("TRANSACTION");
            auto s = NewStatement(StmtKind::SaveTran, line);
            s->name = ParseName();
            return s;
        }
        if (u == "EXEC" || u == "EXECUTE" || !t.reserved) {
            if (u == "EXEC" || u == "EXECUTE") Next();
            auto s = NewStatement(StmtKind::Exec, line);
            ObjectName o = ParseObjectName();
            s->name = o.Written();
            // arguments are not evaluated: the procedure does not exist here
            while (!AtEnd() && !IsSymbol(";") && !(Peek().kind == Token::Name && Peek().reserved)) Next();
            return s;
        }
        Fail();
    }

    // SELECT [DISTINCT] [TOP n] items [FROM table [alias]] [WHERE] [ORDER BY].
    StatementPtr ParseSelect() {
        auto s = NewStatement(StmtKind::Select, Peek().line);
        ExpectWord("SELECT");
        if (AcceptWord("DISTINCT")) s->distinct = true;
        else AcceptWord("ALL");
        if (AcceptWord("TOP")) {
            if (AcceptSymbol("(")) { s->top = ParseExpr(); ExpectSymbol(")"); }
            else {
                if (Peek().kind != Token::Integer) Fail();
                s->top = ParsePrimary();
            }
            if (IsWord("PERCENT")) throw err::NotSupported("TOP PERCENT");
        }
        do {
            SelectItem item;
            if (IsSymbol("*")) { Next(); s->items.push_back(std::move(item)); continue; }
            if (PeekName() && IsSymbol(".", 1) && IsSymbol("*", 2)) {
                item.starQualifier = ParseName();
                Next(); Next();
                s->items.push_back(std::move(item));
                continue;
            }
            if (PeekName() && IsSymbol("=", 1)) {   // alias = expression
                item.alias = ParseName();
                Next();
                item.expr = ParseExpr();
            } else if (Peek().kind == Token::String && IsSymbol("=", 1)) {
                item.alias = Next().text;
                Next();
                item.expr = ParseExpr();
            } else {
                item.expr = ParseExpr();
                if (AcceptWord("AS")) {
                    if (Peek().kind == Token::String) item.alias = Next().text;
                    else item.alias = ParseName();
                } else if (PeekName() && !IsWord("FROM")) {
                    item.alias = ParseName();
                } else if (Peek().kind == Token::String) {
                    item.alias = Next().text;
                }
            }
            s->items.push_back(std::move(item));
        } while (AcceptSymbol(","));
        if (AcceptWord("INTO")) throw err::NotSupported("SELECT INTO");
        if (AcceptWord("FROM")) {
            s->hasFrom = true;
            s->table = ParseObjectName();
            if (AcceptWord("AS")) s->alias = ParseName();
            else if (PeekName()) s->alias = ParseName();
            if (IsWord("WITH") && IsSymbol("(", 1)) { Next(); SkipWithOptions(); }   // table hints
            if (IsSymbol(",") || IsWord("JOIN") || IsWord("INNER") || IsWord("LEFT") || IsWord("CROSS") || IsWord("RIGHT") || IsWord("FULL"))
                throw err::NotSupported("joins");
        }
        if (AcceptWord("WHERE")) s->where = ParseExpr();
        if (IsWord("GROUP")) throw err::NotSupported("GROUP BY");
        if (AcceptWord("ORDER")) {
            ExpectWord("BY");
            do {
                OrderItem o;
                o.expr = ParseExpr();
                if (AcceptWord("DESC")) o.descending = true;
                else AcceptWord("ASC");
                s->orderBy.push_back(std::move(o));
            } while (AcceptSymbol(","));
        }
        if (IsWord("UNION") || IsWord("EXCEPT") || IsWord("INTERSECT")) throw err::NotSupported("set operators");
        if (IsWord("OPTION")) { Next(); SkipWithOptions(); }
        return s;
    }

    // INSERT [INTO] table [(columns)] VALUES (...)[, (...)] | DEFAULT VALUES.
    StatementPtr ParseInsert() {
        auto s = NewStatement(StmtKind::Insert, Peek().line);
        ExpectWord("INSERT");
        AcceptWord("INTO");
        s->table = ParseObjectName();
        if (IsSymbol("(")) {
            s->hasColumnList = true;
            s->columns = ParseNameList(false);
        }
        if (AcceptWord("DEFAULT")) {
            ExpectWord("VALUES");
            s->defaultValues = true;
            return s;
        }
        if (IsWord("SELECT")) throw err::NotSupported("INSERT ... SELECT");
        if (IsWord("EXEC") || IsWord("EXECUTE")) throw err::NotSupported("INSERT ... EXEC");
        ExpectWord("VALUES");
        do {
            ExpectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                if (IsWord("DEFAULT")) {
                    Next();
                    auto d = Make(ExprKind::Func);
                    d->upper = "DEFAULT";
                    row.push_back(std::move(d));
                } else {
                    row.push_back(ParseExpr());
                }
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            s->rows.push_back(std::move(row));
        } while (AcceptSymbol(","));
        return s;
    }

    // UPDATE table SET column = value, ... [WHERE].
    StatementPtr ParseUpdate() {
        auto s = NewStatement(StmtKind::Update, Peek().line);
        ExpectWord("UPDATE");
        if (IsWord("TOP")) throw err::NotSupported("UPDATE TOP");
        s->table = ParseObjectName();
        ExpectWord("SET");
        do {
            std::string col = ParseName();
            while (AcceptSymbol(".")) col = ParseName();
            ExpectSymbol("=");
            ExprPtr e;
            if (IsWord("DEFAULT")) { Next(); e = Make(ExprKind::Func); e->upper = "DEFAULT"; }
            else e = ParseExpr();
            s->assignments.emplace_back(col, std::move(e));
        } while (AcceptSymbol(","));
        if (IsWord("FROM")) throw err::NotSupported("UPDATE ... FROM");
        if (AcceptWord("WHERE")) s->where = ParseExpr();
        return s;
    }

    // DELETE [FROM] table [WHERE].
    StatementPtr ParseDelete() {
        auto s = NewStatement(StmtKind::Delete, Peek().line);
        ExpectWord("DELETE");
        if (IsWord("TOP")) throw err::NotSupported("DELETE TOP");
        AcceptWord("FROM");
        s->table = ParseObjectName();
        if (IsWord("FROM")) throw err::NotSupported("DELETE ... FROM");
        if (AcceptWord("WHERE")) s->where = ParseExpr();
        return s;
    }

    // The text of a default definition as SQL Server keeps it: in parentheses.
    std::string ParseDefaultText() {
        size_t begin = Peek().begin;
        ExprPtr e = ParseUnary();
        std::string text = sql_.substr(begin, toks_[pos_ - 1].end - begin);
        if (text.empty() || text.front() != '(') text = "(" + text + ")";
        return text;
    }

    // A column definition inside CREATE TABLE or ALTER TABLE ADD.
    void ParseColumnDef(Statement& s, int position) {
        ColumnDef c;
        c.name = ParseName();
        c.type = ParseType(position, c.name);
        bool nullSeen = false, notNull = false;
        for (;;) {
            if (AcceptWord("COLLATE")) { ParseName(); continue; }
            if (AcceptWord("IDENTITY")) {
                c.identity = true;
                if (AcceptSymbol("(")) {
                    auto num = [&]() {
                        bool neg = AcceptSymbol("-");
                        if (Peek().kind != Token::Integer) Fail();
                        int64_t v = std::atoll(Next().text.c_str());
                        return neg ? -v : v;
                    };
                    c.seed = num();
                    ExpectSymbol(",");
                    c.increment = num();
                    ExpectSymbol(")");
                }
                continue;
            }
            if (IsWord("NOT") && IsWord("FOR", 1)) { Next(); Next(); ExpectWord("REPLICATION"); continue; }
            if (IsWord("NOT") && IsWord("NULL", 1)) { Next(); Next(); nullSeen = true; notNull = true; continue; }
            if (AcceptWord("NULL")) { nullSeen = true; notNull = false; continue; }
            if (AcceptWord("ROWGUIDCOL") || AcceptWord("SPARSE")) continue;
            std::string cname;
            if (AcceptWord("CONSTRAINT")) cname = ParseName();
            if (AcceptWord("DEFAULT")) {
                c.defaultName = cname;
                c.defaultText = ParseDefaultText();
                if (IsWord("WITH") && IsWord("VALUES", 1)) { Next(); Next(); }
                continue;
            }
            if (IsWord("PRIMARY") || IsWord("UNIQUE")) {
                KeyDef k;
                k.name = cname;
                k.primary = AcceptWord("PRIMARY");
                if (k.primary) ExpectWord("KEY");
                else ExpectWord("UNIQUE");
                if (AcceptWord("CLUSTERED")) k.clustered = true;
                else AcceptWord("NONCLUSTERED");
                if (IsWord("WITH")) { Next(); SkipWithOptions(); }
                SkipStorageClauses();
                k.columns.push_back(c.name);
                s.keys.push_back(k);
                continue;
            }
            if (IsWord("FOREIGN") || IsWord("REFERENCES")) {
                ForeignKeyDef f;
                f.name = cname;
                if (AcceptWord("FOREIGN")) ExpectWord("KEY");
                ExpectWord("REFERENCES");
                f.refTable = ParseObjectName();
                if (IsSymbol("(")) f.refColumns = ParseNameList(false);
                f.columns.push_back(c.name);
                ParseReferentialActions(f);
                s.foreignKeys.push_back(f);
                continue;
            }
            if (AcceptWord("CHECK")) {
                CheckDef ch;
                ch.name = cname;
                ch.column = c.name;
                ch.text = ParseDefaultText();
                s.checks.push_back(ch);
                continue;
            }
            if (!cname.empty()) Fail();
            break;
        }
        c.nullable = c.identity ? false : !notNull;
        if (c.identity && !(IsInteger(c.type.type) && c.type.type != SqlType::Bit) &&
            !(c.type.type == SqlType::Decimal && c.type.scale == 0))
            throw SqlError(2749, 16, 2, "Identity column '" + c.name + "' must be of data type int, bigint, smallint, tinyint, or decimal or numeric with a scale of 0, and constrained to be nonnullable.", ErrorScope::Batch);
        (void)nullSeen;
        s.columnDefs.push_back(c);
    }

    // ON DELETE / ON UPDATE actions of a foreign key.
    void ParseReferentialActions(ForeignKeyDef& f) {
        while (IsWord("ON")) {
            Next();
            bool del = AcceptWord("DELETE");
            if (!del) ExpectWord("UPDATE");
            if (AcceptWord("CASCADE")) { if (del) f.cascadeDelete = true; }
            else if (AcceptWord("NO")) ExpectWord("ACTION");
            else if (AcceptWord("SET")) { if (!AcceptWord("NULL")) ExpectWord("DEFAULT"); throw err::NotSupported("SET NULL / SET DEFAULT actions"); }
            else Fail();
        }
        if (IsWord("NOT") && IsWord("FOR", 1)) { Next(); Next(); ExpectWord("REPLICATION"); }
    }

    // A table constraint: [CONSTRAINT n] PRIMARY KEY | UNIQUE | FOREIGN KEY | CHECK | DEFAULT..FOR.
    bool ParseTableConstraint(Statement& s, bool allowDefault) {
        size_t save = pos_;
        std::string name;
        if (AcceptWord("CONSTRAINT")) name = ParseName();
        if (IsWord("PRIMARY") || IsWord("UNIQUE")) {
            KeyDef k;
            k.name = name;
            k.primary = AcceptWord("PRIMARY");
            if (k.primary) ExpectWord("KEY");
            else ExpectWord("UNIQUE");
            if (AcceptWord("CLUSTERED")) k.clustered = true;
            else AcceptWord("NONCLUSTERED");
            k.columns = ParseNameList(true);
            if (IsWord("WITH")) { Next(); SkipWithOptions(); }
            SkipStorageClauses();
            s.keys.push_back(k);
            s.alter = AlterKind::AddKey;
            return true;
        }
        if (AcceptWord("FOREIGN")) {
            ExpectWord("KEY");
            ForeignKeyDef f;
            f.name = name;
            f.columns = ParseNameList(false);
            ExpectWord("REFERENCES");
            f.refTable = ParseObjectName();
            if (IsSymbol("(")) f.refColumns = ParseNameList(false);
            ParseReferentialActions(f);
            s.foreignKeys.push_back(f);
            s.alter = AlterKind::AddForeignKey;
            return true;
        }
        if (AcceptWord("CHECK")) {
            if (IsWord("NOT") && IsWord("FOR", 1)) { Next(); Next(); ExpectWord("REPLICATION"); }
            CheckDef ch;
            ch.name = name;
            ch.text = ParseDefaultText();
            s.checks.push_back(ch);
            s.alter = AlterKind::AddCheck;
            return true;
        }
        if (allowDefault && AcceptWord("DEFAULT")) {
            s.constraintName = name;
            s.defaultText = ParseDefaultText();
            ExpectWord("FOR");
            s.targetColumn = ParseName();
            if (IsWord("WITH") && IsWord("VALUES", 1)) { Next(); Next(); }
            s.alter = AlterKind::AddDefault;
            return true;
        }
        if (!name.empty()) Fail();
        pos_ = save;
        return false;
    }

    // CREATE DATABASE, CREATE TABLE and CREATE INDEX, with the storage clauses scripts carry.
    StatementPtr ParseCreate() {
        int line = Peek().line;
        ExpectWord("CREATE");
        if (AcceptWord("DATABASE")) {
            auto s = NewStatement(StmtKind::CreateDatabase, line);
            s->name = ParseName();
            if (IsWord("CONTAINMENT")) { Next(); ExpectSymbol("="); Next(); }
            if (AcceptWord("ON")) {
                AcceptWord("PRIMARY");
                ParseFileSpecs();
                if (IsWord("LOG")) { Next(); ExpectWord("ON"); ParseFileSpecs(); }
            }
            if (AcceptWord("COLLATE")) ParseName();
            if (AcceptWord("WITH")) {
                do { ParseName(); if (AcceptSymbol("=")) Next(); } while (AcceptSymbol(","));
            }
            if (IsWord("FOR")) throw err::NotSupported("CREATE DATABASE ... FOR ATTACH");
            return s;
        }
        if (AcceptWord("TABLE")) {
            auto s = NewStatement(StmtKind::CreateTable, line);
            s->table = ParseObjectName();
            ExpectSymbol("(");
            int position = 0;
            do {
                if (IsSymbol(")")) break;   // a trailing comma before ')' is allowed
                if (!ParseTableConstraint(*s, false)) ParseColumnDef(*s, ++position);
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            SkipStorageClauses();
            if (IsWord("WITH")) { Next(); SkipWithOptions(); }
            return s;
        }
        bool unique = AcceptWord("UNIQUE");
        if (!AcceptWord("CLUSTERED")) AcceptWord("NONCLUSTERED");
        if (AcceptWord("INDEX")) {
            auto s = NewStatement(StmtKind::CreateIndex, line);
            s->unique = unique;
            s->name = ParseName();
            ExpectWord("ON");
            s->table = ParseObjectName();
            s->columns = ParseNameList(true);
            if (AcceptWord("INCLUDE")) ParseNameList(false);
            if (AcceptWord("WHERE")) ParseExpr();
            if (IsWord("WITH")) { Next(); SkipWithOptions(); }
            SkipStorageClauses();
            return s;
        }
        if (IsWord("VIEW") || IsWord("PROCEDURE") || IsWord("PROC") || IsWord("FUNCTION") || IsWord("TRIGGER") ||
            IsWord("SCHEMA") || IsWord("USER") || IsWord("LOGIN"))
            throw err::NotSupported("CREATE " + Peek().text);
        Fail();
    }

    // ( NAME = .., FILENAME = '..', SIZE = .., MAXSIZE = .., FILEGROWTH = .. ) [, (...)]
    void ParseFileSpecs() {
        do {
            ExpectSymbol("(");
            bool fileName = false;
            do {
                const Token& key = Peek();
                if (key.kind != Token::Name) Fail();
                std::string k = key.upper;
                Next();
                ExpectSymbol("=");
                if (k == "NAME") {
                    if (Peek().kind == Token::String || PeekName()) Next();
                    else Fail();
                } else if (k == "NEWNAME") {
                    Next();
                } else if (k == "FILENAME") {
                    if (Peek().kind != Token::String) Fail();
                    Next();
                    fileName = true;
                } else if (k == "SIZE" || k == "MAXSIZE" || k == "FILEGROWTH") {
                    if (IsWord("UNLIMITED")) { Next(); continue; }
                    if (Peek().kind != Token::Integer && Peek().kind != Token::Decimal) Fail();
                    Next();
                    if (IsWord("KB") || IsWord("MB") || IsWord("GB") || IsWord("TB") || IsSymbol("%")) Next();
                } else {
                    Fail();
                }
            } while (AcceptSymbol(","));
            if (!fileName) Fail();
            ExpectSymbol(")");
        } while (AcceptSymbol(","));
    }

    // ALTER TABLE ... [WITH CHECK|NOCHECK] ADD / CHECK CONSTRAINT / NOCHECK CONSTRAINT / DROP.
    StatementPtr ParseAlter() {
        int line = Peek().line;
        ExpectWord("ALTER");
        if (!AcceptWord("TABLE")) {
            if (IsWord("DATABASE")) throw err::NotSupported("ALTER DATABASE");
            Fail();
        }
        auto s = NewStatement(StmtKind::AlterTable, line);
        s->table = ParseObjectName();
        bool withCheck = true;
        if (AcceptWord("WITH")) {
            if (AcceptWord("NOCHECK")) withCheck = false;
            else ExpectWord("CHECK");
        }
        if (AcceptWord("CHECK") || (IsWord("NOCHECK") && (Next(), true))) {
            bool enable = toks_[pos_ - 1].upper == "CHECK";
            ExpectWord("CONSTRAINT");
            s->alter = AlterKind::CheckConstraint;
            s->enable = enable;
            if (AcceptWord("ALL")) s->allConstraints = true;
            else do s->names.push_back(ParseName()); while (AcceptSymbol(","));
            return s;
        }
        if (AcceptWord("ADD")) {
            if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("FOREIGN") || IsWord("CHECK") ||
                IsWord("DEFAULT")) {
                if (!ParseTableConstraint(*s, true)) Fail();
                for (auto& f : s->foreignKeys) f.check = withCheck;
                if (AcceptSymbol(",")) throw err::NotSupported("several constraints in one ALTER TABLE");
                return s;
            }
            s->alter = AlterKind::AddColumns;
            int position = 0;
            do ParseColumnDef(*s, ++position); while (AcceptSymbol(","));
            return s;
        }
        if (AcceptWord("DROP")) {
            if (AcceptWord("CONSTRAINT")) {
                s->alter = AlterKind::DropConstraint;
                if (IsWord("IF")) { Next(); ExpectWord("EXISTS"); s->ifExists = true; }
                s->constraintName = ParseName();
                return s;
            }
            if (AcceptWord("COLUMN")) {
                s->alter = AlterKind::DropColumn;
                s->targetColumn = ParseName();
                return s;
            }
            Fail();
        }
        if (IsWord("ALTER")) throw err::NotSupported("ALTER TABLE ... ALTER COLUMN");
        Fail();
    }

    // DROP DATABASE, DROP TABLE, DROP INDEX.
    StatementPtr ParseDrop() {
        int line = Peek().line;
        ExpectWord("DROP");
        if (AcceptWord("DATABASE")) {
            auto s = NewStatement(StmtKind::DropDatabase, line);
            if (IsWord("IF") && IsWord("EXISTS", 1)) { Next(); Next(); s->ifExists = true; }
            do s->names.push_back(ParseName()); while (AcceptSymbol(","));
            return s;
        }
        if (AcceptWord("TABLE")) {
            auto s = NewStatement(StmtKind::DropTable, line);
            if (IsWord("IF") && IsWord("EXISTS", 1)) { Next(); Next(); s->ifExists = true; }
            do s->tables.push_back(ParseObjectName()); while (AcceptSymbol(","));
            return s;
        }
        if (AcceptWord("INDEX")) {
            auto s = NewStatement(StmtKind::DropIndex, line);
            if (IsWord("IF") && IsWord("EXISTS", 1)) { Next(); Next(); s->ifExists = true; }
            ObjectName o = ParseObjectName();
            if (AcceptWord("ON")) { s->name = o.Name(); s->table = ParseObjectName(); }
            else {
                if (o.parts.size() < 2) Fail();
                s->name = o.parts.back();
                o.parts.pop_back();
                s->table = o;
            }
            return s;
        }
        throw err::NotSupported("DROP " + Peek().text);
    }

    // SET options: valued ones, IDENTITY_INSERT, and lists of ON/OFF options.
    StatementPtr ParseSet() {
        int line = Peek().line;
        ExpectWord("SET");
        auto s = NewStatement(StmtKind::Set, line);
        if (Peek().kind == Token::Variable) throw err::MustDeclare(Peek().text);
        if (Peek().kind != Token::Name) Fail();
        s->name = Next().upper;
        const std::string& o = s->name;
        if (o == "IDENTITY_INSERT") {
            s->table = ParseObjectName();
            s->enable = ParseOnOff();
            return s;
        }
        if (o == "TRANSACTION") {
            ExpectWord("ISOLATION");
            ExpectWord("LEVEL");
            std::string level;
            while (Peek().kind == Token::Name && (IsWord("READ") || IsWord("COMMITTED") || IsWord("UNCOMMITTED") ||
                                                  IsWord("REPEATABLE") || IsWord("SERIALIZABLE") || IsWord("SNAPSHOT")))
                level += (level.empty() ? "" : " ") + Next().upper;
            if (level.empty()) Fail();
            s->value = level;
            return s;
        }
        if (o == "DATEFORMAT" || o == "LANGUAGE" || o == "DEADLOCK_PRIORITY") {
            const Token& v = Peek();
            if (v.kind == Token::Name || v.kind == Token::QuotedName || v.kind == Token::String ||
                v.kind == Token::Variable || v.kind == Token::Integer) {
                s->value = v.text;
                Next();
                return s;
            }
            if (IsSymbol("-") && Peek(1).kind == Token::Integer) { Next(); s->value = "-" + Next().text; return s; }
            Fail();
        }
        if (o == "DATEFIRST" || o == "TEXTSIZE" || o == "LOCK_TIMEOUT" || o == "ROWCOUNT" ||
            o == "QUERY_GOVERNOR_COST_LIMIT") {
            bool neg = AcceptSymbol("-");
            if (Peek().kind != Token::Integer) Fail();
            s->value = (neg ? "-" : "") + Next().text;
            return s;
        }
        if (o == "CONTEXT_INFO") { Next(); return s; }
        if (o == "STATISTICS") {
            Next();
            s->enable = ParseOnOff();
            return s;
        }
        // Boolean options, possibly several: SET ANSI_NULLS, QUOTED_IDENTIFIER ON
        s->names.push_back(o);
        while (AcceptSymbol(",")) {
            if (Peek().kind != Token::Name) Fail();
            s->names.push_back(Next().upper);
        }
        s->enable = ParseOnOff();
        return s;
    }

    // ON or OFF.
    bool ParseOnOff() {
        if (AcceptWord("ON")) return true;
        if (AcceptWord("OFF")) return false;
        Fail();
    }
};

}  // namespace

// Parses a batch; the error carries the line SQL Server would report.
std::shared_ptr<const Batch> ParseBatch(const std::string& sql) {
    Parser p(sql);
    return p.ParseAll();
}

// Parses the text of a stored default or check.
ExprPtr ParseExpression(const std::string& text) {
    Parser p(text);
    return p.ParseLoneExpression();
}

// Reads a parameter's declared type.
bool ParseTypeName(const std::string& text, TypeInfo& type) {
    try {
        Parser p(text);
        return p.ParseLoneType(type);
    } catch (const SqlError&) {
        return false;
    }
}

}  // namespace standin
