// Reading a result set whole into a TADOQuery, and the fields' accessors over it.
// Columns are typed from SQLDescribeColW; AsString gives each kind's regional text:
// integers as digits, floating numbers with the decimal separator, decimal and money
// values exactly as stored (without trailing zeros), dates as DateTimeToStr, text
// converted from UTF-16 to the code page, NULL as "".
#include "AdoImpl.h"

#include <cmath>
#include <cstdlib>

// Days since 1899-12-30 of a civil date (proleptic Gregorian).
static int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;
}

// A TDateTime from a timestamp: before 1899-12-30 the time still counts forward.
static TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
    double days = static_cast<double>(DaysFromCivil(ts.year, ts.month, ts.day));
    double time = (ts.hour * 3600000.0 + ts.minute * 60000.0 + ts.second * 1000.0 + ts.fraction / 1000000) / 86400000.0;
    return days < 0 ? days - time : days + time;
}

static ColumnKind KindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: return ColumnKind::Integer;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return ColumnKind::Float;
    case SQL_DECIMAL: case SQL_NUMERIC: return ColumnKind::Decimal;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_TYPE_TIME: case SQL_DATETIME: case -154 /* time(n) */:
        return ColumnKind::DateTime;
    case SQL_BIT: return ColumnKind::Boolean;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return ColumnKind::Bytes;
    default: return ColumnKind::Text;
    }
}

// Reads a character or binary value of any length in pieces.
static bool ReadLong(SQLHSTMT stmt, SQLUSMALLINT col, bool binary, std::u16string& wide, std::string& bytes, OdbcLink& link) {
    wide.clear();
    bytes.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(stmt, col, binary ? SQL_C_BINARY : SQL_C_WCHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) link.Raise(SQL_HANDLE_STMT, stmt, "A value cannot be read");
        if (ind == SQL_NULL_DATA) return false;
        size_t room = binary ? sizeof buf : sizeof buf - sizeof(char16_t);
        size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room) ? room : static_cast<size_t>(ind);
        if (binary) bytes.append(buf, got);
        else wide.append(reinterpret_cast<const char16_t*>(buf), got / sizeof(char16_t));
        if (rc == SQL_SUCCESS) break;   // SQL_SUCCESS_WITH_INFO: more follows
    }
    return true;
}

// Reads one value of column `col` (1-based) of the current row.
static Variant ReadCell(SQLHSTMT stmt, SQLUSMALLINT col, ColumnKind kind, OdbcLink& link,
                        std::u16string& wide, std::string& bytes) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (kind) {
    case ColumnKind::Integer: {
        SQLBIGINT v = 0;
        rc = SQLGetData(stmt, col, SQL_C_SBIGINT, &v, 0, &ind);
        if (SQL_SUCCEEDED(rc)) return ind == SQL_NULL_DATA ? Variant{} : Variant::fromInt(v);
        break;
    }
    case ColumnKind::Float: {
        double v = 0;
        rc = SQLGetData(stmt, col, SQL_C_DOUBLE, &v, 0, &ind);
        if (SQL_SUCCEEDED(rc)) return ind == SQL_NULL_DATA ? Variant{} : Variant::fromFloat(v);
        break;
    }
    case ColumnKind::Decimal: {
        // As text, so the value keeps every digit; the double beside it serves AsFloat.
        char text[80] = {0};
        rc = SQLGetData(stmt, col, SQL_C_CHAR, text, sizeof text, &ind);
        if (SQL_SUCCEEDED(rc)) {
            if (ind == SQL_NULL_DATA) return Variant{};
            Variant v = Variant::fromFloat(std::strtod(text, nullptr));
            v.s = text;
            return v;
        }
        break;
    }
    case ColumnKind::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        rc = SQLGetData(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        if (SQL_SUCCEEDED(rc)) return ind == SQL_NULL_DATA ? Variant{} : Variant::fromDateTime(FromTimestamp(ts));
        break;
    }
    case ColumnKind::Boolean: {
        unsigned char v = 0;
        rc = SQLGetData(stmt, col, SQL_C_BIT, &v, 0, &ind);
        if (SQL_SUCCEEDED(rc)) return ind == SQL_NULL_DATA ? Variant{} : Variant::fromBool(v != 0);
        break;
    }
    case ColumnKind::Text:
        if (!ReadLong(stmt, col, false, wide, bytes, link)) return Variant{};
        return Variant::fromString(Utf16ToAnsi(wide));
    case ColumnKind::Bytes:
        if (!ReadLong(stmt, col, true, wide, bytes, link)) return Variant{};
        return Variant::fromString(bytes);
    }
    link.Raise(SQL_HANDLE_STMT, stmt, "A value cannot be read");
}

void FetchWholeResult(TADOQuery::Impl& q, SQLHSTMT stmt, OdbcLink& link) {
    q.Columns.clear();
    q.Cells.clear();
    q.RowCount = 0;
    // Statements before the first SELECT of a batch give results without columns.
    SQLSMALLINT count = 0;
    for (;;) {
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) link.Raise(SQL_HANDLE_STMT, stmt, "The result cannot be read");
        if (count > 0) break;
        SQLRETURN rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA) {
            SQLFreeStmt(stmt, SQL_CLOSE);
            throw EDatabaseError("The statement does not return a result set");
        }
        if (!SQL_SUCCEEDED(rc)) link.Raise(SQL_HANDLE_STMT, stmt, "The result cannot be read");
    }
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, c, name, 256, &nameLen, &type, &size, &digits, &nullable)))
            link.Raise(SQL_HANDLE_STMT, stmt, "The result cannot be described");
        nameLen = std::max<SQLSMALLINT>(0, std::min<SQLSMALLINT>(nameLen, 255));
        ResultColumn col;
        col.Name = Utf16ToAnsi(std::u16string(reinterpret_cast<const char16_t*>(name), nameLen));
        col.SqlType = type;
        col.Kind = KindOf(type);
        q.Columns.push_back(std::move(col));
    }
    std::u16string wide;
    std::string bytes;
    for (;;) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) link.Raise(SQL_HANDLE_STMT, stmt, "The result cannot be read");
        for (SQLSMALLINT c = 1; c <= count; ++c)
            q.Cells.push_back(ReadCell(stmt, static_cast<SQLUSMALLINT>(c), q.Columns[c - 1].Kind, link, wide, bytes));
        ++q.RowCount;
    }
    DrainResults(stmt, link);
}

// The cell of the query's current row; an empty result (or the end) reads as NULL.
static const Variant& CellOf(const TADOQuery::Impl& q, int index) {
    static const Variant null;
    if (!q.Active || q.Current >= q.RowCount) return null;
    return q.Cells[static_cast<size_t>(q.Current) * q.Columns.size() + index];
}

// A decimal value's exact text in the regional form: trailing zeros of the fraction
// dropped, the decimal separator of the regional settings, a 0 before a bare fraction.
static AnsiString DecimalText(const AnsiString& exact) {
    AnsiString t = Trim(exact);
    size_t dot = t.find('.');
    if (dot != AnsiString::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
        else t[dot] = FormatSettings.DecimalSeparator;
        if (dot == 0 || (dot == 1 && t[0] == '-')) t.insert(dot, "0");
    }
    if (t == "-0") t = "0";
    return t;
}

const AnsiString& TADOField::FieldName() const { return FQuery->FImpl->Columns.at(FIndex).Name; }

bool TADOField::IsNull() const { return CellOf(*FQuery->FImpl, FIndex).isNull(); }

AnsiString TADOField::AsString() const {
    const auto& q = *FQuery->FImpl;
    const Variant& v = CellOf(q, FIndex);
    if (v.isNull()) return "";
    switch (q.Columns[FIndex].Kind) {
    case ColumnKind::Integer: return IntToStr(v.i);
    case ColumnKind::Float: return FloatToStr(v.d);
    case ColumnKind::Decimal: return DecimalText(v.s);
    case ColumnKind::DateTime: return DateTimeToStr(v.d);
    case ColumnKind::Boolean: return v.i ? "True" : "False";
    default: return v.s;
    }
}

int TADOField::AsInteger() const {
    const Variant& v = CellOf(*FQuery->FImpl, FIndex);
    switch (v.kind) {
    case Variant::Null: return 0;
    case Variant::Integer: case Variant::Boolean: return static_cast<int>(v.i);
    case Variant::Float: case Variant::DateTime: return static_cast<int>(std::nearbyint(v.d));
    default: return StrToInt(v.s);
    }
}

double TADOField::AsFloat() const {
    const Variant& v = CellOf(*FQuery->FImpl, FIndex);
    switch (v.kind) {
    case Variant::Null: return 0;
    case Variant::Integer: case Variant::Boolean: return static_cast<double>(v.i);
    case Variant::Float: case Variant::DateTime: return v.d;
    default: return StrToFloat(v.s);
    }
}

Variant TADOField::AsVariant() const {
    Variant v = CellOf(*FQuery->FImpl, FIndex);
    if (v.kind == Variant::Float) v.s.clear();
    return v;
}
