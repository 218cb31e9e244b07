// The registry of databases and the opening of their files.
#include "engine/Registry.h"

#include <sqlite3.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>

#include "engine/Catalog.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "engine/Values.h"

namespace standin {

namespace {

// The collation's comparison for SQLite: case-insensitive, trailing blanks ignored.
int CollateCI(void*, int n1, const void* a, int n2, const void* b) {
    return CompareText(std::string_view(static_cast<const char*>(a), n1), std::string_view(static_cast<const char*>(b), n2));
}

// Runs registry SQL that must not fail.
void Exec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string m = msg ? msg : "?";
        sqlite3_free(msg);
        throw err::Internal(m);
    }
}

const char* kSystem[] = {"master", "tempdb", "model", "msdb"};

}  // namespace

// Now, in local time, as SQL Server's GETDATE() gives it.
void NowLocal(int32_t& days, int64_t& ticks) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm lt;
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &lt);
    days = DaysFromCivil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    ticks = (int64_t(lt.tm_hour) * 3600 + lt.tm_min * 60 + lt.tm_sec) * 10000000LL + int64_t(tv.tv_usec) * 10;
}

// Opens a database file.  WAL lets readers see the last committed state while a writer
// works; the busy timeout makes one session wait for another's lock instead of failing.
sqlite3* OpenDatabaseFile(const std::string& file, bool memoryMode) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string m = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw err::Internal("cannot open " + file + ": " + m);
    }
    sqlite3_create_collation(db, "CI", SQLITE_UTF8, nullptr, CollateCI);
    sqlite3_busy_timeout(db, 30000);
    Exec(db, "PRAGMA journal_mode=WAL;");
    Exec(db, memoryMode ? "PRAGMA synchronous=OFF;" : "PRAGMA synchronous=NORMAL;");
    return db;
}

Registry::Registry(const std::string& dir) : dir_(dir) {
    if (dir_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mssql-standin-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary folder");
        dir_ = buf.data();
        temporary_ = true;
    } else {
        std::filesystem::create_directories(dir_);
    }
    master_ = OpenDatabaseFile(FileFor(1), temporary_);
    CreateCatalogTables(master_);
    Exec(master_,
         "CREATE TABLE IF NOT EXISTS standin_databases(id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
         " create_days INTEGER NOT NULL, create_ticks INTEGER NOT NULL);");
    int32_t days;
    int64_t ticks;
    NowLocal(days, ticks);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(master_, "SELECT id, name, create_days, create_ticks FROM standin_databases", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        int32_t id = sqlite3_column_int(st, 0);
        AddLocked(id, reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int(st, 2),
                  sqlite3_column_int64(st, 3));
        if (id >= nextId_) nextId_ = id + 1;
    }
    sqlite3_finalize(st);
    for (int32_t id = 1; id <= 4; ++id) {
        if (!FindByIdLocked(id)) {
            Exec(master_, "INSERT INTO standin_databases VALUES(" + std::to_string(id) + ",'" + kSystem[id - 1] + "'," +
                              std::to_string(days) + "," + std::to_string(ticks) + ")");
            AddLocked(id, kSystem[id - 1], days, ticks);
        }
    }
    // tempdb starts empty at every start of the server.
    std::string tempdb = FileFor(2);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(tempdb + suffix);
    for (auto& [_, db] : byName_) {
        if (db->id == 1) continue;
        sqlite3* h = OpenDatabaseFile(db->file, temporary_);
        CreateCatalogTables(h);
        sqlite3_close(h);
    }
}

Registry::~Registry() {
    sqlite3_close(master_);
    if (temporary_) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string Registry::FileFor(int32_t id) const { return dir_ + "/db" + std::to_string(id) + ".sqlite"; }

// Adds a database to the lookup (lock held).
DatabasePtr Registry::AddLocked(int32_t id, const std::string& name, int32_t days, int64_t ticks) {
    auto db = std::make_shared<DatabaseEntry>();
    db->id = id;
    db->name = name;
    db->file = FileFor(id);
    db->createDays = days;
    db->createTicks = ticks;
    byName_[FoldCase(name)] = db;
    return db;
}

// Finds a database and counts one more use of it.
DatabasePtr Registry::Acquire(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = byName_.find(FoldCase(name));
    if (it == byName_.end()) return nullptr;
    ++it->second->users;
    return it->second;
}

// One use fewer; wakes a DROP DATABASE that waits for it.
void Registry::Release(const DatabasePtr& db) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        --db->users;
    }
    released_.notify_all();
}

// A database by name, case-insensitively.
DatabasePtr Registry::Find(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = byName_.find(FoldCase(name));
    return it == byName_.end() ? nullptr : it->second;
}

// A database by its id (DB_NAME).
DatabasePtr Registry::FindById(int32_t id) {
    std::lock_guard<std::mutex> lock(mu_);
    return FindByIdLocked(id);
}

// The same with the lock held.
DatabasePtr Registry::FindByIdLocked(int32_t id) {
    for (auto& [_, db] : byName_) if (db->id == id) return db;
    return nullptr;
}

// Creates the file of a new database with its empty catalogue, then records it.
DatabasePtr Registry::Create(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    if (byName_.count(FoldCase(name))) throw err::DatabaseExists(name);
    int32_t id = nextId_++;
    std::string file = FileFor(id);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    sqlite3* h = OpenDatabaseFile(file, temporary_);
    CreateCatalogTables(h);
    sqlite3_close(h);
    int32_t days;
    int64_t ticks;
    NowLocal(days, ticks);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(master_, "INSERT INTO standin_databases VALUES(?,?,?,?)", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    sqlite3_bind_text(st, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, days);
    sqlite3_bind_int64(st, 4, ticks);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw err::Internal(sqlite3_errmsg(master_));
    return AddLocked(id, name, days, ticks);
}

// Removes a database nobody uses: its record and its files.
void Registry::Drop(const std::string& name, bool ownUse) {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = byName_.find(FoldCase(name));
    if (it == byName_.end()) throw err::DropDatabaseMissing(name);
    DatabasePtr db = it->second;
    if (db->id <= 4) throw err::DropSystemDatabase(db->name);
    if (ownUse) throw err::DatabaseInUse(db->name);
    released_.wait_for(lock, std::chrono::seconds(2), [&]() { return db->users == 0; });
    if (db->users > 0) throw err::DatabaseInUse(db->name);
    it = byName_.find(FoldCase(name));
    if (it == byName_.end() || it->second != db) throw err::DropDatabaseMissing(name);
    Exec(master_, "DELETE FROM standin_databases WHERE id=" + std::to_string(db->id));
    byName_.erase(it);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::remove(db->file + suffix, ec);
    }
}

// All databases in the order of their ids (sys.databases).
std::vector<DatabasePtr> Registry::List() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<DatabasePtr> out;
    for (auto& [_, db] : byName_) out.push_back(db);
    std::sort(out.begin(), out.end(), [](const DatabasePtr& a, const DatabasePtr& b) { return a->id < b->id; });
    return out;
}

}  // namespace standin
