// The engine shared by all sessions: options, the registry of databases, the code page.
#pragma once
#include <atomic>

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

private:
    EngineOptions options_;
    Registry registry_;
    CodePage codePage_;
    std::atomic<uint64_t> nextTransaction_{1};
    std::atomic<int> nextSpid_{51};
};

}  // namespace standin
