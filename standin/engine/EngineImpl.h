// The engine shared by all sessions: options, the registry of databases, the code page.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Text.h"

namespace standin {

// The version the stand-in announces: SQL Server 2016 SP2 (13.0.6300).
extern const char* const kVersionText;

class EngineImpl final : public Engine {
public:
    explicit EngineImpl(const EngineOptions& options);
    std::unique_ptr<Session> Connect(const LoginInfo& login, std::vector<Event>& events) override;
    const EngineOptions& Options() const override { return options_; }

    Registry& Databases() { return registry_; }
    const CodePage& Code() const { return codePage_; }
    uint64_t NewTransactionId() { return nextTransaction_.fetch_add(1); }

    // The highest identity value handed out per table since the server started.  SQL Server
    // does not give identity values back when a transaction rolls back; the counter in the
    // database file does roll back, so this remembers what it forgets.
    std::optional<int64_t> IdentityHigh(int32_t db, int64_t table);
    void SetIdentityHigh(int32_t db, int64_t table, int64_t value);
    void ForgetIdentity(int32_t db, int64_t table);    // TRUNCATE, CREATE and DROP TABLE
    void ForgetDatabase(int32_t db);

private:
    EngineOptions options_;
    Registry registry_;
    CodePage codePage_;
    std::atomic<uint64_t> nextTransaction_{1};
    std::atomic<int> nextSpid_{51};
    std::mutex identityMu_;
    std::map<std::pair<int32_t, int64_t>, int64_t> identityHigh_;
};

}  // namespace standin
