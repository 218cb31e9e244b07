// The engine's entry point: creates the registry of databases and its sessions.
#include "engine/Engine.h"

namespace standin {
namespace {

// A session that answers every request with an error until the engine is written.
class StubSession final : public Session {
public:
    std::vector<Event> ExecuteBatch(const std::string&) override { return Fail(); }
    std::vector<Event> ExecuteWithParameters(const std::string&, const std::vector<Parameter>&) override { return Fail(); }
    std::vector<Event> BeginTransaction() override { return Fail(); }
    std::vector<Event> CommitTransaction() override { return Fail(); }
    std::vector<Event> RollbackTransaction() override { return Fail(); }
    uint64_t TransactionId() const override { return 0; }
    std::string CurrentDatabase() const override { return "master"; }
    void Close() override {}

private:
    // One error message and an erroneous DONE.
    static std::vector<Event> Fail() {
        Message m;
        m.number = 40000;
        m.severity = 16;
        m.text = "Not implemented.";
        Done d;
        d.error = true;
        return {m, d};
    }
};

class StubEngine final : public Engine {
public:
    explicit StubEngine(const EngineOptions& o) : options_(o) {}
    std::unique_ptr<Session> Connect(const LoginInfo&, std::vector<Event>&) override {
        return std::make_unique<StubSession>();
    }
    const EngineOptions& Options() const override { return options_; }

private:
    EngineOptions options_;
};

}  // namespace

std::unique_ptr<Engine> Engine::Create(const EngineOptions& options) {
    return std::make_unique<StubEngine>(options);
}

}  // namespace standin
