// The engine's entry point: the registry of databases and new sessions after a login.
#include "engine/EngineImpl.h"

#include "engine/Errors.h"
#include "engine/SessionImpl.h"

namespace standin {

const char* const kVersionText =
    "Microsoft SQL Server 2016 (SP3) (KB5003279) - 13.0.6300.2 (X64) \n\tAug  7 2021 01:20:37 \n\t"
    "Copyright (c) Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux (mssql-standin)\n";

EngineImpl::EngineImpl(const EngineOptions& options)
    : options_(options), registry_(options.dataDir), codePage_(options.codePage) {}

// Opens a session in the login's database; a missing database refuses the login with 4060.
std::unique_ptr<Session> EngineImpl::Connect(const LoginInfo& login, std::vector<Event>& events) {
    std::string dbName = login.database.empty() ? "master" : login.database;
    DatabasePtr db = registry_.Acquire(dbName);
    if (!db) {
        Message m;
        m.number = 4060;
        m.severity = 11;
        m.state = 1;
        m.text = "Cannot open database \"" + dbName + "\" requested by the login. The login failed.";
        events.push_back(m);
        return nullptr;
    }
    // The session takes over this use of the database.
    auto session = std::make_unique<SessionImpl>(*this, db, nextSpid_.fetch_add(1));
    EnvChange env;
    env.kind = EnvChange::Database;
    env.newValue = db->name;
    env.oldValue = "master";
    events.push_back(env);
    Message m;
    m.number = 5701;
    m.severity = 0;
    m.state = 2;
    m.text = "Changed database context to '" + db->name + "'.";
    events.push_back(m);
    // A language the stand-in does not know leaves the server's default, us_english.
    try {
        session->SetLanguage(login.language.empty() ? "us_english" : login.language, &events);
    } catch (const SqlError&) {
        session->SetLanguage("us_english", &events);
    }
    return session;
}

std::optional<int64_t> EngineImpl::IdentityHigh(int32_t db, int64_t table) {
    std::lock_guard<std::mutex> lock(identityMu_);
    auto it = identityHigh_.find({db, table});
    if (it == identityHigh_.end()) return std::nullopt;
    return it->second;
}

// Remembers the newest identity value of a table.
void EngineImpl::SetIdentityHigh(int32_t db, int64_t table, int64_t value) {
    std::lock_guard<std::mutex> lock(identityMu_);
    identityHigh_[{db, table}] = value;
}

// Forgets a table's identity value: the table was emptied, created or dropped.
void EngineImpl::ForgetIdentity(int32_t db, int64_t table) {
    std::lock_guard<std::mutex> lock(identityMu_);
    identityHigh_.erase({db, table});
}

// Forgets the identity values of a dropped database.
void EngineImpl::ForgetDatabase(int32_t db) {
    std::lock_guard<std::mutex> lock(identityMu_);
    for (auto it = identityHigh_.begin(); it != identityHigh_.end();)
        it = it->first.first == db ? identityHigh_.erase(it) : std::next(it);
}

// Creates the engine over its data folder (or a temporary one).
std::unique_ptr<Engine> Engine::Create(const EngineOptions& options) {
    return std::make_unique<EngineImpl>(options);
}

}  // namespace standin
