// A session's connection to one database file.
#include "engine/Connection.h"

#include "engine/Errors.h"
#include "engine/Values.h"

namespace standin {

namespace {
constexpr int64_t kTicksPerDay = 864000000000LL;
}

Connection::Connection(DatabasePtr d, bool memoryMode) : db(std::move(d)) {
    handle = OpenDatabaseFile(db->file, memoryMode);
}

Connection::~Connection() {
    for (auto& [_, st] : statements_) sqlite3_finalize(st);
    if (inTransaction) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
}

sqlite3_stmt* Connection::Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(handle, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc == SQLITE_BUSY) throw err::LockTimeout();
    if (rc != SQLITE_OK) throw err::Internal(std::string(sqlite3_errmsg(handle)) + " in " + sql);
    if (statements_.size() > 2000) {
        for (auto& [_, s] : statements_) sqlite3_finalize(s);
        statements_.clear();
    }
    statements_[sql] = st;
    return st;
}

// Runs SQL that has no result; a lock not had in time is 1222.
void Connection::Exec(const std::string& sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string m = msg ? msg : "?";
        sqlite3_free(msg);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw err::LockTimeout();
        throw err::Internal(m + " in " + sql);
    }
}

// Runs a frequent statement through the cache.
void Connection::Run(const std::string& sql) {
    sqlite3_stmt* st = Prepare(sql);
    StatementUse use(st);
    if (Step(st) != SQLITE_DONE) throw err::Internal(sqlite3_errmsg(handle));
}

// The catalogue of this statement, loading it on first use.
Catalog& Connection::GetCatalog() {
    if (catalogVersion_ == 0) Refresh();
    return catalog_;
}

// Reloads the catalogue when a session changed it.  Called only between statements, when no
// cached statement is in use, because a reload finalises them.
void Connection::Refresh() {
    uint64_t v = db->catalogVersion.load();
    if (v != catalogVersion_) {
        // Statements prepared against dropped or changed tables must not be reused.
        for (auto& [_, s] : statements_) sqlite3_finalize(s);
        statements_.clear();
        catalog_ = LoadCatalog(handle);
        catalogVersion_ = v;
    }
}

// Makes every connection to this database reload its catalogue.
void Connection::CatalogChanged() {
    db->catalogVersion.fetch_add(1);
}

// Steps a statement: a row, the end, or a constraint failure the caller reports.
int Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw err::LockTimeout();
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) return rc;
    throw err::Internal(sqlite3_errmsg(sqlite3_db_handle(st)));
}

// Stores a value in the form its column keeps it (see StorageDeclaration).
void BindValue(sqlite3_stmt* st, int i, const Value& v) {
    if (v.null) { sqlite3_bind_null(st, i); return; }
    switch (v.type.type) {
        case SqlType::Real: case SqlType::Float: sqlite3_bind_double(st, i, v.f); break;
        case SqlType::Decimal:
            if (v.dec >= INT64_MIN && v.dec <= INT64_MAX) sqlite3_bind_int64(st, i, int64_t(v.dec));
            else {
                std::string s = ToText(DecimalValue(v.dec, 38, 0));
                sqlite3_bind_text(st, i, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            }
            break;
        case SqlType::SmallDateTime: case SqlType::DateTime: case SqlType::Date: case SqlType::DateTime2:
            sqlite3_bind_int64(st, i, int64_t(v.dt.days) * kTicksPerDay + v.dt.ticks);
            break;
        case SqlType::Binary: case SqlType::VarBinary:
            sqlite3_bind_blob(st, i, v.s.data(), int(v.s.size()), SQLITE_TRANSIENT);
            break;
        default:
            if (IsCharacter(v.type.type)) sqlite3_bind_text(st, i, v.s.data(), int(v.s.size()), SQLITE_TRANSIENT);
            else sqlite3_bind_int64(st, i, v.i);
    }
}

// Reads a stored value back with its column's type.
Value ReadValue(sqlite3_stmt* st, int c, const TypeInfo& type) {
    Value v;
    v.type = type;
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return v;
    v.null = false;
    switch (type.type) {
        case SqlType::Real: case SqlType::Float: v.f = sqlite3_column_double(st, c); break;
        case SqlType::Decimal:
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER) v.dec = sqlite3_column_int64(st, c);
            else {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                __int128 x = 0;
                bool neg = *t == '-';
                for (const char* p = t + (neg ? 1 : 0); *p; ++p) x = x * 10 + (*p - '0');
                v.dec = neg ? -x : x;
            }
            break;
        case SqlType::SmallDateTime: case SqlType::DateTime: case SqlType::Date: case SqlType::DateTime2: {
            int64_t x = sqlite3_column_int64(st, c);
            int64_t d = x / kTicksPerDay, t = x % kTicksPerDay;
            if (t < 0) { t += kTicksPerDay; --d; }
            v.dt.days = int32_t(d);
            v.dt.ticks = t;
            break;
        }
        case SqlType::Binary: case SqlType::VarBinary: {
            const void* b = sqlite3_column_blob(st, c);
            v.s.assign(static_cast<const char*>(b), size_t(sqlite3_column_bytes(st, c)));
            break;
        }
        default:
            if (IsCharacter(type.type)) {
                const unsigned char* t = sqlite3_column_text(st, c);
                v.s.assign(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st, c)));
            } else {
                v.i = sqlite3_column_int64(st, c);
            }
    }
    return v;
}

}  // namespace standin
