// Helpers of the fault tests: running the program as a separate process with a time
// limit, a program folder of its own, version-2 source files with rows in every table,
// and the damage done to source files.
#pragma once
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "tests/support/StandinProcess.h"

// How one run of the program ended, and what it wrote.
struct ProgramRun {
    bool exited = false;     // ended by exit(), not by a signal
    int code = -1;           // its exit status when it exited
    int signal = 0;          // the signal that ended it otherwise
    bool timedOut = false;   // killed by the runner after the time limit
    std::string out, err;    // standard output and standard error
    // A line for failure messages: how it ended, and its output.
    std::string Describe() const;
};

// Runs `program` with `args` from the root folder, without a display, its input from
// /dev/null; kills it after `timeoutSeconds`.  `watch`, when given, sees the standard
// error written so far, every few milliseconds while the program runs.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds = 60,
                      const std::function<void(const std::string& err)>& watch = nullptr);

// A new program folder holding a copy of the program, schemams.sql and an mssql.udl
// for `server`.  Answers the folder without its final '/'.
std::string MakeProgramFolder(const StandinProcess& server);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Runs SQL on an SQLite file (created when missing); fails the test on an error.
void SqliteExec(const std::string& path, const std::string& sql);

// INSERTs for `perTable` rows in each of the five version-2 tables, ids from `firstId`;
// every row imports in both statement modes.
std::string V2Rows(int perTable, int firstId = 1);

// Damages a copy of a database file: a few random byte flips, a truncation, or pages cut
// and spliced, chosen by `rng`.  `what` says what was done, for failure messages.
std::string Mutate(const std::string& bytes, int pageSize, std::mt19937& rng, std::string& what);

// A text as literal mode writes it: blanks and control characters trimmed from both
// ends, then every single and double quote removed.
std::string LiteralModeText(const std::string& text);
