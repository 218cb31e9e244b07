// Binding the parameters of a TADOQuery as typed ODBC parameters and executing its
// statement.  Each data type has one ODBC binding:
//   ftInteger  -> SQL_C_SLONG / SQL_INTEGER
//   ftString   -> SQL_C_WCHAR / SQL_VARCHAR (text in UTF-16 from the code page; the
//                 driver sends varchar in the server's code page)
//   ftFloat    -> SQL_C_DOUBLE / SQL_DOUBLE
//   ftDateTime -> SQL_C_TYPE_TIMESTAMP / SQL_TYPE_TIMESTAMP, milliseconds kept
// A value of another kind is converted to the parameter's type first; a NULL goes as
// NULL of that type.  The buffers belong to the query and are reused for every row.
#include "AdoImpl.h"

#include <cmath>
#include <limits>

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
static void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

// A TDateTime as an ODBC timestamp, rounded to the millisecond.  Before 1899-12-30 the
// fraction is still the time of day after the (negative) day number, as TDateTime has it.
static SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > 3e6) throw EConvertError("Invalid date and time value for a parameter");
    double dayPart = std::trunc(value);
    int64_t days = static_cast<int64_t>(dayPart);
    int64_t ms = std::llround(std::fabs(value - dayPart) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    int y;
    unsigned m, d;
    CivilFromDays(days - 25569, y, m, d);
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(y);
    ts.month = static_cast<SQLUSMALLINT>(m);
    ts.day = static_cast<SQLUSMALLINT>(d);
    ts.hour = static_cast<SQLUSMALLINT>(ms / 3600000);
    ts.minute = static_cast<SQLUSMALLINT>(ms / 60000 % 60);
    ts.second = static_cast<SQLUSMALLINT>(ms / 1000 % 60);
    ts.fraction = static_cast<SQLUINTEGER>(ms % 1000) * 1000000u;
    return ts;
}

static int ToInt32(int64_t v, const TParameter& p) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw EConvertError("The value of parameter '" + p.Name + "' is out of the range of an integer");
    return static_cast<int>(v);
}

// Rounds half to even, as a variant's conversion to an integer does.
static int64_t RoundEven(double d, const TParameter& p) {
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw EConvertError("The value of parameter '" + p.Name + "' is out of the range of an integer");
    return static_cast<int64_t>(std::nearbyint(d));
}

// The parameter's value in the kind its data type asks for.
static int AsInt(const TParameter& p) {
    const Variant& v = p.Value;
    switch (v.kind) {
    case Variant::Integer: case Variant::Boolean: return ToInt32(v.i, p);
    case Variant::Float: case Variant::DateTime: return ToInt32(RoundEven(v.d, p), p);
    case Variant::String: return StrToInt(v.s);
    default: return 0;
    }
}

static double AsDouble(const TParameter& p) {
    const Variant& v = p.Value;
    switch (v.kind) {
    case Variant::Integer: case Variant::Boolean: return static_cast<double>(v.i);
    case Variant::Float: case Variant::DateTime: return v.d;
    case Variant::String: return StrToFloat(v.s);
    default: return 0;
    }
}

// A text assigned to a date-time parameter is read in the regional date and time form.
static TDateTime AsDateTime(const TParameter& p) {
    const Variant& v = p.Value;
    switch (v.kind) {
    case Variant::Integer: return static_cast<double>(v.i);
    case Variant::Float: case Variant::DateTime: return v.d;
    case Variant::String: return StrToDateTime(v.s);
    default: throw EConvertError("Parameter '" + p.Name + "' cannot take a truth value as a date");
    }
}

// The parameter's value as text in the code page; a string value is used where it lies.
static const AnsiString& AsText(const TParameter& p, AnsiString& scratch) {
    const Variant& v = p.Value;
    switch (v.kind) {
    case Variant::String: return v.s;
    case Variant::Integer: scratch = IntToStr(v.i); break;
    case Variant::Float: scratch = FloatToStr(v.d); break;
    case Variant::DateTime: scratch = DateTimeToStr(v.d); break;
    case Variant::Boolean: scratch = v.i ? "True" : "False"; break;
    default: scratch.clear(); break;
    }
    return scratch;
}

// The type a parameter with no data type set gets from its value.
static TFieldType TypeOfValue(const Variant& v) {
    switch (v.kind) {
    case Variant::Integer: return v.i >= std::numeric_limits<int32_t>::min() && v.i <= std::numeric_limits<int32_t>::max()
                                      ? ftInteger : ftFloat;
    case Variant::Float: return ftFloat;
    case Variant::DateTime: return ftDateTime;
    case Variant::String: return ftString;
    default: return ftUnknown;
    }
}

// Binds parameter `p` as marker `number` (1-based) from buffer `b`.
static void BindOne(SQLHSTMT stmt, SQLUSMALLINT number, const TParameter& p, ParamBuffer& b, OdbcLink& link) {
    TFieldType type = p.DataType != ftUnknown ? p.DataType : TypeOfValue(p.Value);
    bool null = p.Value.isNull();
    SQLSMALLINT cType, sqlType, digits = 0;
    SQLULEN size = 0;
    SQLPOINTER ptr;
    SQLLEN bufLen = 0;
    b.Indicator = null ? SQL_NULL_DATA : 0;
    switch (type) {
    case ftInteger:
        if (p.Value.kind == Variant::Boolean && p.DataType == ftUnknown) {
            b.Bit = p.Value.i ? 1 : 0;
            cType = SQL_C_BIT; sqlType = SQL_BIT; size = 1; ptr = &b.Bit;
            break;
        }
        if (!null) b.Int = AsInt(p);
        cType = SQL_C_SLONG; sqlType = SQL_INTEGER; size = 10; ptr = &b.Int;
        break;
    case ftFloat:
        if (!null) b.Double = AsDouble(p);
        cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; size = 15; ptr = &b.Double;
        break;
    case ftDateTime:
        if (!null) b.Timestamp = ToTimestamp(AsDateTime(p));
        cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 23; digits = 3; ptr = &b.Timestamp;
        bufLen = sizeof b.Timestamp;
        break;
    case ftString:
    default: {
        // An empty text goes as a text of length 0, never as NULL.
        AnsiString scratch;
        if (!null) AnsiToUtf16Into(AsText(p, scratch), b.Text);
        else b.Text.clear();
        if (!null) b.Indicator = static_cast<SQLLEN>(b.Text.size() * sizeof(char16_t));
        // A text parameter travels as Unicode (nvarchar), not in the server's code page:
        // converting on the client loses letters the server's collation lacks (a Czech
        // text to a Latin1 server), and the driver fails mid-row on a byte its code page
        // does not define, leaving the connection unusable for the rest of the table.
        // Beyond 4000 characters it goes as nvarchar(max), which the driver never cuts.
        cType = SQL_C_WCHAR;
        sqlType = b.Text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        size = b.Text.empty() ? 1 : b.Text.size();
        ptr = b.Text.data();
        bufLen = static_cast<SQLLEN>(b.Text.size() * sizeof(char16_t));
        break;
    }
    }
    SQLRETURN rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, ptr, bufLen, &b.Indicator);
    if (!SQL_SUCCEEDED(rc)) link.Raise(SQL_HANDLE_STMT, stmt, "A parameter cannot be bound");
}

void ExecuteWithParameters(TADOQuery::Impl& q, const std::shared_ptr<OdbcLink>& link) {
    SQLHSTMT stmt = q.Statement.For(link);
    size_t count = q.Positions.size();
    if (q.Buffers.size() < count) q.Buffers.resize(count);
    if (q.BoundCount != count) {
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        q.BoundCount = count;
    }
    for (size_t k = 0; k < count; ++k)
        BindOne(stmt, static_cast<SQLUSMALLINT>(k + 1), q.Params[q.Positions[k]], q.Buffers[k], *link);
    SQLRETURN rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(q.OdbcText.data()),
                                  static_cast<SQLINTEGER>(q.OdbcText.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) link->Raise(SQL_HANDLE_STMT, stmt, "The statement failed");
}

void DrainResults(SQLHSTMT stmt, OdbcLink& link) {
    for (;;) {
        SQLRETURN rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) link.Raise(SQL_HANDLE_STMT, stmt, "The statement failed");
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
}
