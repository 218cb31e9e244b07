// The fixture of the tests that run the system's commands through the real stack: the
// window (headless, offscreen), the product's platform layers, unixODBC, FreeTDS and a
// fresh SQL Server stand-in per test.  The program folder is a temporary folder holding
// mssql.udl and schemams.sql; source files are built from SQL with exact bytes.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "app/Unit1.h"
#include "tests/support/StandinProcess.h"
#include "OdbcClient.h"

struct TBox {
    AnsiString Text, Caption;
    TMsgDlgType Icon;
    TMsgDlgButtons Buttons;
};

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a handler as a click does: errors that escape become the default error report.
    void Click(void (TForm1::*handler)());
    // Sets the window's inputs and presses "importovat".
    void Import(const std::string& source, bool parameterMode = true, const std::string& database = "kvelmora");

    // Builds a version-2 source file from SQL; answers its path.
    std::string MakeSource(const std::string& sql);
    // A raw connection to the stand-in, with `database` current when it is not empty.
    std::unique_ptr<OdbcClient> Target(const std::string& database = "kvelmora");
    // The error log's lines.
    std::vector<std::string> LogLines() const;
    // The texts of the message boxes shown so far, as UTF-8.
    std::vector<std::string> BoxTexts() const;

    std::unique_ptr<StandinProcess> server;
    std::string folder;                  // the program folder, without its final '/'
    std::unique_ptr<TForm1> form;
    std::vector<TBox> boxes;             // every message box, in order
    std::vector<AnsiString> plainMessages;
    std::deque<TModalResult> answers;    // answers to Yes/No questions, in order
};

// Text as cp1250 bytes (the system's ANSI code page in the tests) and back.
AnsiString A(const std::string& utf8);
std::string U(const AnsiString& ansi);
// An SQL text value for the sqlite3 source with exact cp1250 bytes: CAST(X'..' AS TEXT).
std::string T(const std::string& utf8);

// The five version-2 tables as the old program declared them (dates as datetime/date).
extern const char* const V2Material;
extern const char* const V2Prematerial;
extern const char* const V2Zakaznici;
extern const char* const V2Users;
extern const char* const V2Opravy;
// All five, empty.
std::string V2AllTables();
// One INSERT into opravy: a row that imports in both modes, with some positions
// replaced by SQL values (position -> SQL text).
std::string OpravyInsert(int cislozakazky, const std::map<int, std::string>& values = {});
