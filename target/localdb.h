// The LocalDB form of the database creation: how the system recognises a SQL Server
// Express LocalDB instance, and which database names it can place as a data file beside
// the program.
#pragma once
#include "platform/rtl/SysUtils.h"

// Answers whether the connection string, lower-cased, contains "ource=(localdb)": the
// data source is a LocalDB instance written the way the data-link editor writes it.
inline bool IsLocalDb(const AnsiString& connectionString) {
    AnsiString lower = connectionString;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("ource=(localdb)") != AnsiString::npos;
}

// Answers whether a database name can be the base name of a Windows file: no path
// separator, none of : * ? < > | ", and no control character.
inline bool IsPlainFileName(const AnsiString& name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32) return false;
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '<': case '>': case '|': case '"':
            return false;
        default:
            break;
        }
    }
    return true;
}
