// The databases of the server: one SQLite file each in the data folder (or in a private
// temporary folder when the server runs in memory), their names, and which sessions use them.
// Shared by all sessions; every method takes the registry's lock.
#pragma once
#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace standin {

struct DatabaseEntry {
    int32_t id = 0;
    std::string name;
    std::string file;
    int32_t createDays = 0;
    int64_t createTicks = 0;
    std::atomic<uint64_t> catalogVersion{1};   // bumped whenever a session changes the catalogue
    int users = 0;                             // open connections of sessions (guarded by the registry)
};

using DatabasePtr = std::shared_ptr<DatabaseEntry>;

class Registry {
public:
    // Opens (or creates) the registry in dir; an empty dir makes a temporary folder that is
    // removed with the registry.
    explicit Registry(const std::string& dir);
    ~Registry();

    // The database of that name (case-insensitive), counted as used until Release.
    DatabasePtr Acquire(const std::string& name);
    void Release(const DatabasePtr& db);
    DatabasePtr Find(const std::string& name);
    DatabasePtr FindById(int32_t id);
    DatabasePtr Create(const std::string& name);      // 1801 when the name is taken
    // 3701, 3702, 3708.  A connection that has just been closed by its client may not have
    // ended yet on its own thread: Drop waits a moment for other users to go, unless the
    // dropping session itself uses the database (ownUse).
    void Drop(const std::string& name, bool ownUse);
    std::vector<DatabasePtr> List();
    bool Memory() const { return temporary_; }

private:
    std::string dir_;
    bool temporary_ = false;
    std::mutex mu_;
    std::condition_variable released_;
    std::unordered_map<std::string, DatabasePtr> byName_;   // folded name
    sqlite3* master_ = nullptr;                              // holds the list of databases
    int32_t nextId_ = 5;

    DatabasePtr AddLocked(int32_t id, const std::string& name, int32_t days, int64_t ticks);
    std::string FileFor(int32_t id) const;
    DatabasePtr FindByIdLocked(int32_t id);
};

// Opens a database file with the settings every connection uses (WAL, busy timeout,
// the collation's comparison).
sqlite3* OpenDatabaseFile(const std::string& file, bool memoryMode);
// The current local date and time as days since 1900-01-01 and 100 ns ticks.
void NowLocal(int32_t& days, int64_t& ticks);

}  // namespace standin
