// A table mapping: the plain data that drives one table copy (migration/tablecopy.cpp).
// Each of the five tables has its own mapping in its own file; the copy itself knows
// nothing about any table.
#pragma once
#include <vector>
#include "platform/ado/ADODB.h"

// How parameter mode reads a column from the source row.  Every kind but the pico flag
// looks the source column up by the target column's name.
enum TSourceRead {
    srInteger,    // AsInteger; NULL gives 0
    srString,     // AsString, the text form; NULL gives ""
    srFloat,      // AsFloat; NULL gives 0
    srVariant,    // AsVariant; NULL stays NULL
    srDateTime,   // AsDateTime; NULL gives the zero date-time
    srPicoFlag    // 0 or 1 from the text form at the entry's source position (not by name)
};

// How literal mode writes a value as one line of the statement.
enum TLiteralRendering {
    lrPlainNumber,        // number text + ","
    lrDecimalNumber,      // number text, every "," made ".", + ","
    lrQuotedText,         // "'" + uv(text form) + "',"
    lrClosingQuotedText,  // "'" + uv(text form) + "');"   (the last column of every table)
    lrFlagDigit           // "0," or "1," from the pico flag rule
};

struct TColumnEntry {
    AnsiString Column;        // target column, also the source column parameter mode reads
    AnsiString Parameter;     // placeholder name without the colon
    TFieldType ParamType;     // set on the parameter before its value
    TSourceRead Read;
    int SourcePosition;       // 0-based position in the source row, used by literal mode
    TLiteralRendering Rendering;
};

struct TTableMapping {
    AnsiString Table;                       // for the console summary only
    AnsiString StatusText;                  // "import tabulky <table>"
    AnsiString SourceQuery;                 // "select * from <table>"
    AnsiString IdentityOn;
    AnsiString IdentityOff;
    std::vector<AnsiString> ParameterLines; // the parameter-mode statement
    bool ParameterWholeText;                // one line assigned as the whole text, or lines added
    std::vector<AnsiString> HeadLines;      // the literal-mode statement head
    std::vector<TColumnEntry> Columns;      // in the order of the INSERT's column list
    // 0-based line of a literal-mode statement that the error log shows as '***', instead
    // of its value (the password of users); -1 when nothing is masked.
    int MaskedLogLine = -1;
};

// The five mappings, in the order the import run copies them.
const TTableMapping& MaterialMapping();
const TTableMapping& PrematerialMapping();
const TTableMapping& ZakazniciMapping();
const TTableMapping& UsersMapping();
const TTableMapping& OpravyMapping();
