// The source connection: one SQLite file, opened for the import and kept open.
#include "ASQLite3.h"
#include <sqlite3.h>

TASQLite3DB::TASQLite3DB() = default;

TASQLite3DB::~TASQLite3DB() { Close(); }

namespace {

// The path the connection opens: the database path trimmed, with the default extension
// added when its file name has none.
AnsiString EffectivePath(const AnsiString& database, const AnsiString& defaultExt) {
    AnsiString path = Trim(database);
    if (!path.empty() && ExtractFileName(path).find('.') == AnsiString::npos) path += defaultExt;
    return path;
}

}  // namespace

// Opens the file read-write, closing a connection that is already open first.  The
// original component created a missing file; a new empty file at a mistyped path only
// postpones the failure and leaves litter, so a missing file fails here.  The schema is
// read at once, so that a file that is not a database, is damaged or is locked by a
// writer fails here with SQLite's own message rather than at the first query.  There is
// no busy time-out: a locked file fails at once.  The connection is used by the
// window's thread alone, so SQLite's own locking of each call is left out.
void TASQLite3DB::Open() {
    Close();
    // A decimal separator other than a comma or a point would make the floating text
    // form unreadable; the original component set it to a point for the whole program.
    if (FormatSettings.DecimalSeparator != ',' && FormatSettings.DecimalSeparator != '.')
        FormatSettings.DecimalSeparator = '.';
    const AnsiString path = EffectivePath(Database, DefaultExt);
    if (!FileExists(path)) throw EDatabaseError("Database file '" + path + "' does not exist");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(AnsiToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const AnsiString message = db ? Utf8ToAnsi(sqlite3_errmsg(db)) : AnsiString("out of memory");
        sqlite3_close_v2(db);
        throw EDatabaseError(message + ": " + path);
    }
    FDb = db;
}

// Closes the file; results that queries hold stay readable.
void TASQLite3DB::Close() {
    if (FDb) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
}
