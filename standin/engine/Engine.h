// The stand-in's SQL engine: T-SQL as SQL Server answers it, stored in SQLite.
// The TDS layer (../tds) turns requests into calls of Session and serialises the
// Events it gets back.  Text inside the engine is UTF-8.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

enum class SqlType {
    Bit, TinyInt, SmallInt, Int, BigInt, Real, Float, SmallMoney, Money, Decimal,
    SmallDateTime, DateTime, Date, DateTime2,
    Char, VarChar, Text, NChar, NVarChar, NText, Binary, VarBinary
};

struct TypeInfo {
    SqlType type = SqlType::Int;
    int length = 0;        // characters for (n)char/(n)varchar, bytes for binary; -1 is MAX
    int precision = 0;     // decimal, datetime2
    int scale = 0;         // decimal, datetime2 (fractional digits)
};

// A date and time: days since 1900-01-01 (may be negative), and 100 ns units since midnight.
struct DateTimeValue {
    int32_t days = 0;
    int64_t ticks = 0;
};

struct Value {
    bool null = true;
    TypeInfo type;
    int64_t i = 0;            // Bit, TinyInt, SmallInt, Int, BigInt; Money/SmallMoney in 1/10000
    double f = 0;             // Real, Float
    __int128 dec = 0;         // Decimal: unscaled digits (type.scale)
    DateTimeValue dt;         // date and time kinds
    std::string s;            // character kinds (UTF-8); binary kinds (raw bytes)
};

struct Column {
    std::string name;
    TypeInfo type;
    bool nullable = true;
    bool identity = false;
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

// An ERROR (severity > 10) or INFO message, as SQL Server sends it.
struct Message {
    int32_t number = 0;
    uint8_t state = 1;
    uint8_t severity = 16;
    std::string text;
    int32_t line = 1;
    std::string procName;
};

struct EnvChange {
    enum Kind { Database, Language, BeginTransaction, CommitTransaction, RollbackTransaction };
    Kind kind;
    std::string newValue, oldValue;   // database and language names
    uint64_t transactionId = 0;       // for the transaction kinds
};

// The end of one statement: DONE (or DONEINPROC inside an RPC).
struct Done {
    bool error = false;
    bool hasCount = false;
    int64_t count = 0;
};

using Event = std::variant<Message, ResultSet, EnvChange, Done>;

// A parameter of sp_executesql: the name from its declaration ("@P1") and its value as
// it arrived (the TDS layer has decoded varchar bytes from their collation into UTF-8).
struct Parameter {
    std::string name;
    std::string declaredType;   // as written in the declaration string, e.g. "varchar(8000)"
    Value value;
};

struct LoginInfo {
    std::string user;
    std::string database;   // empty: master
    std::string language;   // empty: us_english
};

class Engine;

// One connection's state: current database, SET options, IDENTITY_INSERT table and the
// open transaction.  Not shared between threads.
class Session {
public:
    virtual ~Session() = default;
    // Runs a batch; the events in the order SQL Server sends them.
    virtual std::vector<Event> ExecuteBatch(const std::string& sql) = 0;
    // sp_executesql: the statement with its declared parameters.
    virtual std::vector<Event> ExecuteWithParameters(const std::string& sql, const std::vector<Parameter>& params) = 0;
    // Transaction-manager requests (begin, commit, rollback).
    virtual std::vector<Event> BeginTransaction() = 0;
    virtual std::vector<Event> CommitTransaction() = 0;
    virtual std::vector<Event> RollbackTransaction() = 0;
    virtual uint64_t TransactionId() const = 0;   // 0 when none is open
    virtual std::string CurrentDatabase() const = 0;
    // The connection ends: an open transaction is rolled back.
    virtual void Close() = 0;
};

struct EngineOptions {
    std::string dataDir;                        // empty: everything in memory
    std::string collation = "Czech_CI_AS";      // the server's default collation
    int codePage = 1250;                        // the collation's code page for varchar
};

class Engine {
public:
    static std::unique_ptr<Engine> Create(const EngineOptions& options);
    virtual ~Engine() = default;
    // A new session after a good login; on failure (unknown database) the messages
    // SQL Server sends at login (e.g. 4060) and no session.
    virtual std::unique_ptr<Session> Connect(const LoginInfo& login, std::vector<Event>& events) = 0;
    virtual const EngineOptions& Options() const = 0;
};

}  // namespace standin
