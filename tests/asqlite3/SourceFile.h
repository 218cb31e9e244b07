// Test fixtures for the source reader: a temporary folder, SQLite files built in it
// from SQL text (so every stored byte is chosen by the test), and Czech settings.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "asqlite3/ASQLite3.h"

// Runs SQL on a file in one transaction, creating the file; fails the test on any error.
inline void MakeDatabase(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, ("begin;" + sql + "commit;").c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// "yyyy-mm-dd hh:nn:ss.zzz" of a date-time, to compare values with milliseconds.
inline std::string Stamp(TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    char text[40];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return text;
}

// A fresh folder with Czech regional settings for each test.
class SourceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FormatSettings;
        FormatSettings = CzechFormatSettings();
        char pattern[] = "/tmp/asqlite3-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        FormatSettings = saved;
        std::filesystem::remove_all(folder);
    }
    // A file in the folder built from SQL, opened on `db`.
    void OpenSource(const std::string& sql, const std::string& name = "source.sqb") {
        MakeDatabase(folder + "/" + name, sql);
        db.Database = folder + "/" + name;
        db.Open();
    }
    // Runs a statement on the open source into `query`.
    void Select(const std::string& statement) {
        query.SQL.Clear();
        query.SQL.Add(statement);
        query.Open();
    }

    TFormatSettings saved;
    std::string folder;
    TASQLite3DB db;
    TASQLite3Query query{&db};
};
