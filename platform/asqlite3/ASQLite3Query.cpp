// The source query: runs one statement and holds its whole result, typed by the
// declared types of its columns, so that the row count is known before the first row
// is copied and the connection is free again.
#include <sqlite3.h>
#include <strings.h>
#include <cctype>
#include <cmath>
#include "DeclaredType.h"
#include "QueryResult.h"
#include "SourceDateRule.h"

TASQLite3Query::TASQLite3Query(TASQLite3DB* connection) : Connection(connection) {
    // A new statement closes the result of the old one.
    SQL.OnChange = [this] { Close(); };
}

TASQLite3Query::~TASQLite3Query() = default;

namespace {

using Result = TQueryResult;

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// The stored bytes of a value, untouched: a number is given as SQLite's text of it.
std::string_view StoredBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return data ? std::string_view(static_cast<const char*>(data), size) : std::string_view();
}

// The integer kind: the stored text as a 32-bit integer; anything else reads as 0.
uint64_t IntegerSlot(sqlite3_stmt* statement, int column) {
    int value = 0;
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
        const sqlite3_int64 stored = sqlite3_column_int64(statement, column);
        value = stored >= INT32_MIN && stored <= INT32_MAX ? int(stored) : 0;
    } else if (!TryStrToInt(AnsiString(StoredBytes(statement, column)), value)) {
        value = 0;
    }
    return uint64_t(int64_t(value));
}

// The floating kind.  A stored real is taken as it is (its text would keep only 15
// digits); a stored text has its first "." changed to the decimal separator and is
// read in the regional number format; anything unreadable reads as 0.
uint64_t FloatSlot(sqlite3_stmt* statement, int column) {
    const int type = sqlite3_column_type(statement, column);
    double value = 0;
    if (type == SQLITE_FLOAT) value = sqlite3_column_double(statement, column);
    else if (type == SQLITE_INTEGER) value = double(sqlite3_column_int64(statement, column));
    else {
        AnsiString text(StoredBytes(statement, column));
        const size_t point = text.find('.');
        if (point != AnsiString::npos) text[point] = FormatSettings.DecimalSeparator;
        if (!TryStrToFloat(text, value)) value = 0;
    }
    if (std::isnan(value)) value = 0;
    return DoubleSlot(value);
}

// The boolean kind: a number is true when not zero; a text when it is a non-zero
// integer or one of true, t, yes, y in any letter case.
uint64_t BooleanSlot(sqlite3_stmt* statement, int column) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(statement, column) != 0;
    AnsiString text = Trim(AnsiString(StoredBytes(statement, column)));
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    int number;
    if (TryStrToInt(text, number)) return number != 0;
    return text == "true" || text == "t" || text == "yes" || text == "y";
}

// Reads the current row of the statement into the result's slots.  A date column
// whose text the date rule cannot read fails the whole query.
void ReadRow(sqlite3_stmt* statement, Result& result) {
    for (int c = 0; c < int(result.columns.size()); ++c) {
        const Result::Column& column = result.columns[c];
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
            result.slots.push_back(Result::kNull);
            continue;
        }
        uint64_t slot;
        switch (column.kind) {
            case fkInteger: slot = IntegerSlot(statement, c); break;
            case fkFloat: slot = FloatSlot(statement, c); break;
            case fkBoolean: slot = BooleanSlot(statement, c); break;
            case fkDateTime: slot = DoubleSlot(SourceDateTimeValue(StoredBytes(statement, c))); break;
            case fkTime: slot = DoubleSlot(SourceTimeValue(StoredBytes(statement, c), FormatSettings.TimeSeparator)); break;
            case fkDate: {
                const std::string_view stored = StoredBytes(statement, c);
                TDateTime value;
                if (!TrySourceDateValue(stored, FormatSettings.DateSeparator, value))
                    throw EConvertError("'" + AnsiString(stored) + "' is not a valid date");
                slot = DoubleSlot(value);
                break;
            }
            default: {
                std::string_view stored = StoredBytes(statement, c);
                if (column.cutLength >= 0 && stored.size() > size_t(column.cutLength))
                    stored = stored.substr(0, column.cutLength);
                slot = result.arena.Add(stored.data(), stored.size());
            }
        }
        result.slots.push_back(slot);
    }
}

// SQLite's message for the connection's last failure, as an error of the data layer.
[[noreturn]] void Fail(sqlite3* db) {
    throw EDatabaseError(Utf8ToAnsi(sqlite3_errmsg(db)));
}

}  // namespace

// Runs the statement text and reads its whole result; on any failure nothing is held.
void TASQLite3Query::Open() {
    Close();
    if (!Connection || !Connection->Connected()) throw EDatabaseError("Database is not connected");
    sqlite3* db = Connection->Handle();
    const AnsiString text = SQL.Text();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), int(text.size()), &raw, nullptr) != SQLITE_OK) Fail(db);
    if (!raw) throw EDatabaseError("The statement text is empty");
    Statement statement(raw);

    auto result = std::make_unique<TASQLite3Query::Result>();
    const int columnCount = sqlite3_column_count(raw);
    for (int c = 0; c < columnCount; ++c) {
        const TColumnType type = ColumnTypeOf(sqlite3_column_decltype(raw, c));
        const char* name = sqlite3_column_name(raw, c);
        result->columns.push_back({name ? name : "", type.kind, type.cutLength});
    }
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail(db);
        ReadRow(raw, *result);
        ++result->rowCount;
    }
    for (int c = 0; c < columnCount; ++c) FFields.emplace_back(new TField(this, c));
    FResult = std::move(result);
    First();
}

// Lets go of the result and its fields.
void TASQLite3Query::Close() {
    FResult.reset();
    FFields.clear();
    FRow = 0;
    FEof = true;
}

// True while a result is held.
bool TASQLite3Query::Active() const { return FResult != nullptr; }

// To the first row; at the end at once when there is none.
void TASQLite3Query::First() {
    FRow = 0;
    FEof = RecordCount() == 0;
}

// To the next row; past the last row the cursor stays on it and Eof turns true.
void TASQLite3Query::Next() {
    if (FRow + 1 < RecordCount()) ++FRow;
    else FEof = true;
}

// True when there are no rows or Next went past the last one.
bool TASQLite3Query::Eof() const { return FEof; }

// The exact number of rows held; 0 when closed.
int TASQLite3Query::RecordCount() const { return FResult ? FResult->rowCount : 0; }

// The number of columns of the held result.
int TASQLite3Query::FieldCount() const { return int(FFields.size()); }

// The first column of that name, letter case ignored.
TField& TASQLite3Query::FieldByName(const AnsiString& name) {
    if (FResult)
        for (size_t c = 0; c < FResult->columns.size(); ++c)
            if (strcasecmp(FResult->columns[c].name.c_str(), name.c_str()) == 0) return *FFields[c];
    throw EDatabaseError("Field '" + name + "' not found");
}

// The column at a 0-based position.
TField& TASQLite3Query::Fields(int index) {
    if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return *FFields[index];
}
