// The parsed form of the T-SQL statements the stand-in understands.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace standin {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
    Literal, Column, Param, SysVar, Func, Negate, Arith,       // scalar
    Compare, And, Or, Not, IsNull, Like, In, Between,            // conditions
    Cast, CountStar, Aggregate
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    Value literal;
    std::string name;        // column, parameter, variable or function name as written
    std::string upper;       // function / variable name upper-cased
    std::string qualifier;   // table name or alias before a column
    std::string op;          // operator
    std::vector<ExprPtr> args;
    bool negated = false;    // NOT LIKE, NOT IN, IS NOT NULL, NOT BETWEEN
    bool distinct = false;   // COUNT(DISTINCT x)
    TypeInfo castType;
    int bound = -1;          // column position, set when the statement runs
    std::string text;        // source text (for default definitions)
};

// A possibly qualified object name, parts as written: [db.][schema.]name.
struct ObjectName {
    std::vector<std::string> parts;
    int line = 1;
    const std::string& Name() const { return parts.back(); }
    std::string Schema() const { return parts.size() >= 2 ? parts[parts.size() - 2] : std::string(); }
    std::string Database() const { return parts.size() >= 3 ? parts[parts.size() - 3] : std::string(); }
    std::string Written() const {
        std::string s;
        for (size_t i = 0; i < parts.size(); ++i) s += (i ? "." : "") + parts[i];
        return s;
    }
};

struct ForeignKeyDef {
    std::string name;
    std::vector<std::string> columns;
    ObjectName refTable;
    std::vector<std::string> refColumns;
    bool cascadeDelete = false;
    bool check = true;
};

struct KeyDef {
    std::string name;
    bool primary = false;
    bool clustered = false;
    std::vector<std::string> columns;
};

struct CheckDef {
    std::string name;
    std::string text;
    std::string column;
};

struct ColumnDef {
    std::string name;
    TypeInfo type;
    bool nullable = true;
    bool identity = false;
    int64_t seed = 1, increment = 1;
    std::string defaultName, defaultText;
};

struct SelectItem {
    ExprPtr expr;            // null for '*'
    std::string alias;
    std::string starQualifier;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

enum class StmtKind {
    Select, Insert, Update, Delete, Truncate, CreateTable, AlterTable, CreateIndex, DropTable, DropIndex,
    CreateDatabase, DropDatabase, Use, Set, BeginTran, CommitTran, RollbackTran, SaveTran, Exec
};

enum class AlterKind { AddDefault, AddForeignKey, AddKey, AddCheck, AddColumns, CheckConstraint, DropConstraint, DropColumn };

struct Statement {
    StmtKind kind = StmtKind::Select;
    int line = 1;
    ObjectName table;
    std::string alias;
    // INSERT
    bool hasColumnList = false;
    bool defaultValues = false;
    std::vector<std::string> columns;
    std::vector<std::vector<ExprPtr>> rows;
    // SELECT / UPDATE / DELETE
    bool hasFrom = false;
    bool distinct = false;
    ExprPtr top;
    std::vector<SelectItem> items;
    ExprPtr where;
    std::vector<OrderItem> orderBy;
    std::vector<std::pair<std::string, ExprPtr>> assignments;
    // CREATE TABLE / ALTER TABLE / CREATE INDEX
    std::vector<ColumnDef> columnDefs;
    std::vector<KeyDef> keys;
    std::vector<ForeignKeyDef> foreignKeys;
    std::vector<CheckDef> checks;
    AlterKind alter = AlterKind::AddDefault;
    std::string constraintName;
    std::string targetColumn;
    std::string defaultText;
    bool enable = true;          // CHECK / NOCHECK CONSTRAINT; SET ... ON/OFF
    bool allConstraints = false;
    bool unique = false;
    bool ifExists = false;
    // databases, SET, transactions
    std::string name;            // database, index, SET option (upper-cased), transaction, procedure
    std::string value;           // SET value as written
    std::vector<std::string> names;
    std::vector<ObjectName> tables;   // DROP TABLE list
    // INSERT: the column positions found for the table last time (kept alive with it).
    mutable std::shared_ptr<const void> targetsFor;
    mutable std::vector<int> targets;
};

using StatementPtr = std::unique_ptr<Statement>;

struct Batch {
    std::vector<StatementPtr> statements;
};

}  // namespace standin
