// Creating the target database and its tables from the schema script beside the program.
#include <cstdio>
#include <memory>
#include "app/Unit1.h"
#include "localdb.h"
#include "sqlnames.h"
#include "tools/OsPath.h"

namespace {

struct TFileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};

// Reads the schema script into the query's lines: lines end at LF or CR LF, empty lines
// are dropped and lines of blanks kept.  Raises EInOutError when the file can't be read.
void LoadScript(const AnsiString& path, TStringList& sql) {
    std::unique_ptr<FILE, TFileCloser> file(std::fopen(OsPath(path).c_str(), "rb"));
    if (!file) throw EInOutError("File not found", 2);
    AnsiString line;
    int c;
    auto flush = [&](bool endedByLf) {
        if (endedByLf && !line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) sql.Add(line);
        line.clear();
    };
    while ((c = std::getc(file.get())) != EOF) {
        if (c == '\n') flush(true);
        else line += static_cast<char>(c);
    }
    if (std::ferror(file.get())) throw EInOutError("I/O error", 5);
    flush(false);
}

}  // namespace

// Creates the database `name` with the tables of the schema script; answers true on
// success.  A missing script is reported here; any other failure answers false without a
// message, and a database already created stays on the server.
bool TForm1::vytvordb(const AnsiString& name) {
    const AnsiString script = ProgramFolder() + "schemams.sql";
    if (!FileExists(script)) {
        MessageBox(Utf8ToAnsi("Nenalezen definiční soubor databáze schemams.sql"), Utf8ToAnsi("Chyba."), mtError, mbOK);
        return false;
    }
    try {
        AnsiString create = "CREATE DATABASE " + DelimitedName(name);
        if (IsLocalDb(ADOConnection1.ConnectionString())) {
            // LocalDB keeps the data file beside the program, named after the database.
            if (!IsPlainFileName(name)) return false;
            create += " ON (NAME = " + StringLiteral(name) +
                      ", FILENAME = " + StringLiteral(ProgramFolder() + name + ".mdf") + ")";
        }
        ADOCommand1.CommandText = create;
        ADOCommand1.Execute();
        ADOCommand1.CommandText = "USE " + DelimitedName(name);
        ADOCommand1.Execute();

        adoquery1pom.SQL.Clear();
        LoadScript(script, adoquery1pom.SQL);
        // An empty script is a failed creation, not an empty success.
        if (adoquery1pom.SQL.Count() == 0) return false;
        adoquery1pom.ExecSQL();
        return true;
    } catch (...) {
        return false;
    }
}
