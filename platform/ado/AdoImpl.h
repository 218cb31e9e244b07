// The private state of TADOConnection and TADOQuery.  Internal to platform/ado.
#pragma once
#include <vector>
#include "OdbcLink.h"

struct TADOConnection::Impl {
    AnsiString ConnectionString;     // as set
    AnsiString ReportedInitString;   // while connected: the data link's init string, no password
    std::shared_ptr<OdbcLink> Link = std::make_shared<OdbcLink>();
    OdbcStatement ExecStatement;     // carries Execute; kept across calls
    std::u16string TextBuffer;       // the last command text in UTF-16, reused
};

// What a column's values are and how AsString writes them.
enum class ColumnKind { Integer, Float, Decimal, DateTime, Boolean, Text, Bytes };

struct ResultColumn {
    AnsiString Name;
    ColumnKind Kind = ColumnKind::Text;
    SQLSMALLINT SqlType = 0;
};

// The buffers of one bound parameter; their addresses stay put from bind to execute.
struct ParamBuffer {
    SQLLEN Indicator = 0;
    SQLINTEGER Int = 0;
    SQLBIGINT BigInt = 0;
    double Double = 0;
    unsigned char Bit = 0;
    SQL_TIMESTAMP_STRUCT Timestamp{};
    std::u16string Text;
};

struct TADOQuery::Impl {
    TParameters Params;
    // The statement text and its parse: placeholders found outside quotes, the unique
    // parameter names, which name each "?" stands for, and the text sent (UTF-16).
    bool TextChanged = true;
    AnsiString Text;          // SQL.Text() as last built; its buffer is reused
    AnsiString ParsedText;    // the text that Names, Positions and OdbcText belong to
    bool Parsed = false;
    std::vector<AnsiString> Names;
    std::vector<int> Positions;
    std::u16string OdbcText;

    OdbcStatement Statement;
    std::vector<ParamBuffer> Buffers;
    size_t BoundCount = 0;

    // The whole result of Open, row by row; Cells holds Columns.size() values per row.
    bool Active = false;
    std::vector<ResultColumn> Columns;
    std::vector<Variant> Cells;
    int RowCount = 0;
    int Current = 0;
    std::vector<TADOField> Fields;
};

// Placeholders: ":name" outside '...', "..." and [...] and outside comments, and not "::".  Gives the unique
// names (compared without regard to case), for each placeholder the index of its name,
// and the text with every placeholder written as "?".
void ParsePlaceholders(const AnsiString& text, std::vector<AnsiString>& names, std::vector<int>& positions,
                       AnsiString& odbcText);

// Binds the parameters for the placeholders and executes the statement text.
void ExecuteWithParameters(TADOQuery::Impl& q, const std::shared_ptr<OdbcLink>& link);
// Reads every row of the current result into the query.
void FetchWholeResult(TADOQuery::Impl& q, SQLHSTMT stmt, OdbcLink& link);
// Discards the remaining results of a statement, raising the first error among them.
void DrainResults(SQLHSTMT stmt, OdbcLink& link);
