// Helpers for driving the engine's sessions in tests: run a batch, pick out its errors,
// results and row counts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace standin::test {

// The error messages (severity above 10) of a response.
inline std::vector<Message> Errors(const std::vector<Event>& events) {
    std::vector<Message> out;
    for (auto& e : events)
        if (auto* m = std::get_if<Message>(&e); m && m->severity > 10) out.push_back(*m);
    return out;
}

inline std::vector<Message> Messages(const std::vector<Event>& events) {
    std::vector<Message> out;
    for (auto& e : events)
        if (auto* m = std::get_if<Message>(&e)) out.push_back(*m);
    return out;
}

inline std::vector<ResultSet> Results(const std::vector<Event>& events) {
    std::vector<ResultSet> out;
    for (auto& e : events)
        if (auto* r = std::get_if<ResultSet>(&e)) out.push_back(*r);
    return out;
}

inline std::vector<Done> Dones(const std::vector<Event>& events) {
    std::vector<Done> out;
    for (auto& e : events)
        if (auto* d = std::get_if<Done>(&e)) out.push_back(*d);
    return out;
}

inline std::string Describe(const std::vector<Event>& events) {
    std::string s;
    for (auto& m : Messages(events)) s += "Msg " + std::to_string(m.number) + ": " + m.text + "\n";
    return s;
}

// A session plus shorthand for the common checks.
struct Client {
    std::unique_ptr<Session> session;

    std::vector<Event> Run(const std::string& sql) { return session->ExecuteBatch(sql); }

    // Runs a batch that must succeed.
    std::vector<Event> Ok(const std::string& sql) {
        auto events = Run(sql);
        EXPECT_TRUE(Errors(events).empty()) << sql << "\n" << Describe(events);
        return events;
    }

    // The number of the first error of a batch (0 when none).
    int ErrorOf(const std::string& sql) {
        auto errors = Errors(Run(sql));
        return errors.empty() ? 0 : errors[0].number;
    }

    Message FirstError(const std::string& sql) {
        auto errors = Errors(Run(sql));
        EXPECT_FALSE(errors.empty()) << sql;
        return errors.empty() ? Message{} : errors[0];
    }

    // The rows of the first result set of a query.
    std::vector<std::vector<Value>> Rows(const std::string& sql) {
        auto events = Ok(sql);
        auto results = Results(events);
        EXPECT_FALSE(results.empty()) << sql;
        return results.empty() ? std::vector<std::vector<Value>>{} : results[0].rows;
    }

    // The first value of the first row of a query.
    Value Scalar(const std::string& sql) {
        auto rows = Rows(sql);
        EXPECT_FALSE(rows.empty()) << sql;
        return rows.empty() || rows[0].empty() ? Value{} : rows[0][0];
    }

    int64_t Count(const std::string& table) { return Scalar("SELECT COUNT(*) FROM " + table).i; }
};

inline std::unique_ptr<Engine> MemoryEngine() { return Engine::Create(EngineOptions{}); }

inline Client Connect(Engine& engine, const std::string& database = "") {
    std::vector<Event> events;
    LoginInfo login;
    login.user = "tester";
    login.database = database;
    Client c;
    c.session = engine.Connect(login, events);
    EXPECT_TRUE(c.session) << Describe(events);
    return c;
}

}  // namespace standin::test

namespace standin::test {

// A value of a date kind as "yyyy-mm-dd hh:mm:ss.fff" (milliseconds rounded).
inline std::string DateText(const Value& v) {
    if (v.null) return "NULL";
    using namespace std::chrono;
    year_month_day ymd{sys_days{year{1900} / 1 / 1} + days{v.dt.days}};
    int64_t ms = (v.dt.ticks + 5000) / 10000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                  (long long)(ms / 1000 % 60), (long long)(ms % 1000));
    return buf;
}

// An engine with one session inside a fresh database "shop".
struct ShopFixture : ::testing::Test {
    std::unique_ptr<Engine> engine = MemoryEngine();
    Client c = Connect(*engine);
    void SetUp() override {
        c.Ok("CREATE DATABASE [shop]");
        c.Ok("USE [shop]");
    }
};

}  // namespace standin::test
