// The SQLite source reader: a connection and a query that holds its whole result,
// typing every column by its declared type (see TFieldKind).  The stored bytes are kept
// as they are (no UTF-8 decoding): they are 8-bit text in the ANSI code page.
#pragma once
#include <memory>
#include <vector>
#include "../rtl/Classes.h"
#include "../rtl/Variants.h"

struct sqlite3;

// A column's kind, from its declared type compared without regard to letter case.
enum TFieldKind {
    fkInteger,    // integer, int
    fkFloat,      // float, real, numeric(p[,s]), currency, financial, money
    fkDate,       // date
    fkDateTime,   // datetime, timestamp
    fkTime,       // time
    fkBoolean,    // boolean, logical
    fkLongText,   // text, longtext, memo, clob
    fkBlob,       // blob, graphic
    fkWideText,   // nvarchar(n), nchar(n), nvarchar2(n), widetext, widestring, nclob, nmemo, ntext, nlongtext
    fkText        // varchar(n), char(n), ..., any other declared type, none (cut to its length)
};

class TASQLite3Query;

// One column of the query's current row.
class TField {
public:
    const AnsiString& FieldName() const;
    TFieldKind Kind() const;
    bool IsNull() const;
    int AsInteger() const;          // NULL gives 0
    AnsiString AsString() const;    // the text form; NULL gives ""
    double AsFloat() const;         // NULL gives 0
    Variant AsVariant() const;      // NULL gives Variant::null()
    TDateTime AsDateTime() const;   // NULL gives 0 (the zero date-time)

private:
    friend class TASQLite3Query;
    TField(const TASQLite3Query* query, int index) : FQuery(query), FIndex(index) {}
    const TASQLite3Query* FQuery;
    int FIndex;
};

class TASQLite3DB {
public:
    TASQLite3DB();
    ~TASQLite3DB();
    TASQLite3DB(const TASQLite3DB&) = delete;
    TASQLite3DB& operator=(const TASQLite3DB&) = delete;

    // The database path; trimmed, and given DefaultExt when its file name has none.
    AnsiString Database;
    AnsiString DefaultExt = ".sqb";

    // Opens (or reopens) the file, which must exist (a missing file is not created).
    // Raises EDatabaseError on failure, with SQLite's message for a file that is not a
    // database, is damaged or is locked.
    void Open();
    void Close();
    bool Connected() const { return FDb != nullptr; }
    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

class TASQLite3Query {
public:
    explicit TASQLite3Query(TASQLite3DB* connection = nullptr);
    ~TASQLite3Query();
    TASQLite3Query(const TASQLite3Query&) = delete;
    TASQLite3Query& operator=(const TASQLite3Query&) = delete;

    TASQLite3DB* Connection;
    TStringList SQL;   // changing it closes the open result

    // Runs the statement and holds the whole result; raises EDatabaseError (or
    // EConvertError for an unreadable date column value) on failure.
    void Open();
    void Close();
    bool Active() const;
    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const;
    int FieldCount() const;
    TField& FieldByName(const AnsiString& name);    // EDatabaseError "Field 'x' not found"
    TField& Fields(int index);                      // EListError when beyond the columns

private:
    friend class TField;
    struct Result;
    std::unique_ptr<Result> FResult;
    int FRow = 0;
    bool FEof = true;   // Next went past the last row (the cursor stays on it)
    std::vector<std::unique_ptr<TField>> FFields;
};
