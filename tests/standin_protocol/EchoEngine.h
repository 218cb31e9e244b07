// A stand-in engine for protocol tests: it answers fixed commands with results of every
// type and echoes parameters back as a row, so what the TDS layer decoded can be read
// back through the real client stack without depending on the SQL engine.
#pragma once
#include "standin/engine/Engine.h"
#include "standin/tds/Server.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the sessions did, for tests to inspect: "begin 3", "commit 3", "rollback 3", "close 3".
struct EchoJournal {
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& e) { std::lock_guard<std::mutex> l(mutex); entries.push_back(e); }
    std::vector<std::string> Snapshot() { std::lock_guard<std::mutex> l(mutex); return entries; }
};

std::unique_ptr<standin::Engine> MakeEchoEngine(EchoJournal& journal);

// The TDS server with the echo engine, in this process, on a free loopback port.
class EchoServer {
public:
    explicit EchoServer(const std::string& collation = "Czech_CI_AS");
    ~EchoServer();
    int Port() const { return port_; }
    std::string ConnectionString(const std::string& database = "") const;
    const std::string& Password() const { return password_; }
    EchoJournal journal;

private:
    std::unique_ptr<standin::Engine> engine_;
    std::unique_ptr<standin::tds::Server> server_;
    std::thread thread_;
    std::string password_ = "Echo-pass-7";
    int port_ = 0;
};
