// Values and SQL Server's implicit conversions between its types.
#include "engine/Values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Errors.h"
#include "engine/Text.h"

namespace standin {

namespace {
constexpr int64_t kTicksPerDay = 864000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// Lower-cases an ASCII text for keyword comparison.
std::string AsciiLower(std::string s) {
    for (char& c : s) if (c >= 'A' && c <= 'Z') c += 32;
    return s;
}

// The text without leading and trailing blanks (SQL Server trims blanks in string conversions).
std::string_view TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

__int128 Pow10(int n) {
    __int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Decimal digits of a 128-bit integer.
std::string Int128Text(__int128 v) {
    if (v == 0) return "0";
    bool neg = v < 0;
    unsigned __int128 u = neg ? -(unsigned __int128)v : (unsigned __int128)v;
    std::string s;
    while (u) { s += char('0' + int(u % 10)); u /= 10; }
    if (neg) s += '-';
    return std::string(s.rbegin(), s.rend());
}

// The number of decimal digits.
int DigitCount(__int128 v) {
    if (v < 0) v = -v;
    int n = 0;
    while (v) { ++n; v /= 10; }
    return n;
}

// Rescales an unscaled decimal, rounding half away from zero as SQL Server does.
__int128 Rescale(__int128 v, int from, int to) {
    if (to >= from) return v * Pow10(to - from);
    __int128 d = Pow10(from - to);
    __int128 q = v / d, r = v % d;
    if (r * 2 >= d) ++q;
    else if (-r * 2 >= d) --q;
    return q;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Days of a month in the Gregorian calendar.
int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

std::string FromTypeName(const Value& v) { return TypeName(v.type.type); }

}  // namespace

// Reads a DATEFORMAT name.
bool ParseDateOrder(const std::string& text, DateOrder& order) {
    std::string t = AsciiLower(text);
    static const struct { const char* n; DateOrder o; } names[] = {
        {"mdy", DateOrder::MDY}, {"dmy", DateOrder::DMY}, {"ymd", DateOrder::YMD},
        {"ydm", DateOrder::YDM}, {"myd", DateOrder::MYD}, {"dym", DateOrder::DYM}};
    for (auto& n : names) if (t == n.n) { order = n.o; return true; }
    return false;
}

// A type from its parts.
TypeInfo MakeType(SqlType t, int length, int precision, int scale) {
    TypeInfo ti;
    ti.type = t;
    ti.length = length;
    ti.precision = precision;
    ti.scale = scale;
    return ti;
}

// Type families.
bool IsCharacter(SqlType t) {
    return t == SqlType::Char || t == SqlType::VarChar || t == SqlType::Text || t == SqlType::NChar ||
           t == SqlType::NVarChar || t == SqlType::NText;
}
bool IsUnicode(SqlType t) { return t == SqlType::NChar || t == SqlType::NVarChar || t == SqlType::NText; }
bool IsInteger(SqlType t) {
    return t == SqlType::Bit || t == SqlType::TinyInt || t == SqlType::SmallInt || t == SqlType::Int || t == SqlType::BigInt;
}
bool IsDateKind(SqlType t) {
    return t == SqlType::SmallDateTime || t == SqlType::DateTime || t == SqlType::Date || t == SqlType::DateTime2;
}
bool IsNumeric(SqlType t) {
    return IsInteger(t) || t == SqlType::Real || t == SqlType::Float || t == SqlType::SmallMoney || t == SqlType::Money ||
           t == SqlType::Decimal;
}

// The type's name as SQL Server writes it in messages.
std::string TypeName(SqlType t) {
    switch (t) {
        case SqlType::Bit: return "bit";
        case SqlType::TinyInt: return "tinyint";
        case SqlType::SmallInt: return "smallint";
        case SqlType::Int: return "int";
        case SqlType::BigInt: return "bigint";
        case SqlType::Real: return "real";
        case SqlType::Float: return "float";
        case SqlType::SmallMoney: return "smallmoney";
        case SqlType::Money: return "money";
        case SqlType::Decimal: return "numeric";
        case SqlType::SmallDateTime: return "smalldatetime";
        case SqlType::DateTime: return "datetime";
        case SqlType::Date: return "date";
        case SqlType::DateTime2: return "datetime2";
        case SqlType::Char: return "char";
        case SqlType::VarChar: return "varchar";
        case SqlType::Text: return "text";
        case SqlType::NChar: return "nchar";
        case SqlType::NVarChar: return "nvarchar";
        case SqlType::NText: return "ntext";
        case SqlType::Binary: return "binary";
        case SqlType::VarBinary: return "varbinary";
    }
    return "?";
}

// SQL Server's data type precedence: the higher wins an implicit conversion.
int Precedence(SqlType t) {
    switch (t) {
        case SqlType::DateTime2: return 30;
        case SqlType::DateTime: return 29;
        case SqlType::SmallDateTime: return 28;
        case SqlType::Date: return 27;
        case SqlType::Float: return 26;
        case SqlType::Real: return 25;
        case SqlType::Decimal: return 24;
        case SqlType::Money: return 23;
        case SqlType::SmallMoney: return 22;
        case SqlType::BigInt: return 21;
        case SqlType::Int: return 20;
        case SqlType::SmallInt: return 19;
        case SqlType::TinyInt: return 18;
        case SqlType::Bit: return 17;
        case SqlType::NText: return 16;
        case SqlType::Text: return 15;
        case SqlType::NVarChar: return 13;
        case SqlType::NChar: return 12;
        case SqlType::VarChar: return 11;
        case SqlType::Char: return 10;
        case SqlType::VarBinary: return 9;
        case SqlType::Binary: return 8;
    }
    return 0;
}

// Value constructors.
Value NullValue(const TypeInfo& t) {
    Value v;
    v.type = t;
    return v;
}
Value IntValue(int64_t i, SqlType t) {
    Value v;
    v.null = false;
    v.type = MakeType(t);
    v.i = i;
    return v;
}
Value FloatValue(double f) {
    Value v;
    v.null = false;
    v.type = MakeType(SqlType::Float, 0, 53);
    v.f = f;
    return v;
}
Value StringValue(std::string s, SqlType t) {
    Value v;
    v.null = false;
    v.type = MakeType(t, int(std::max<size_t>(1, CharLength(s))));
    v.s = std::move(s);
    return v;
}
Value DecimalValue(__int128 unscaled, int precision, int scale) {
    Value v;
    v.null = false;
    v.type = MakeType(SqlType::Decimal, 0, precision, scale);
    v.dec = unscaled;
    return v;
}
Value DateTimeValueOf(int32_t days, int64_t ticks, SqlType t) {
    Value v;
    v.null = false;
    v.type = MakeType(t, 0, 0, t == SqlType::DateTime2 ? 7 : 0);
    v.dt.days = days;
    v.dt.ticks = ticks;
    return v;
}

// Days since 1900-01-01 (the proleptic Gregorian calendar).
int32_t DaysFromCivil(int y, int m, int d) {
    auto f = [](int y, int m, int d) -> int64_t {
        y -= m <= 2;
        int64_t era = (y >= 0 ? y : y - 399) / 400;
        int64_t yoe = y - era * 400;
        int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    return int32_t(f(y, m, d) - f(1900, 1, 1));
}

// The civil date of a day count since 1900-01-01.
void CivilFromDays(int32_t days, int& y, int& m, int& d) {
    int64_t zz = int64_t(days) + 693901;   // days since 0000-03-01
    int64_t era = (zz >= 0 ? zz : zz - 146096) / 146097;
    int64_t doe = zz - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

namespace {

enum class DateParse { Ok, Syntax, Range };

struct DateParts {
    int y = 1900, m = 1, d = 1;
    int64_t ticks = 0;       // time of day in 100 ns
    int fracDigits = 0;
};

// Reads a run of digits at s[i]; answers how many were read.
int ReadDigits(std::string_view s, size_t& i, int64_t& value) {
    int n = 0;
    value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 18) { value = value * 10 + (s[i] - '0'); ++i; ++n; }
    return n;
}

// Reads a time of day: H[:mm[:ss[.fffffff]]] with an optional AM/PM.
DateParse ParseTime(std::string_view s, DateParts& p) {
    size_t i = 0;
    int64_t h = 0, mi = 0, se = 0;
    if (ReadDigits(s, i, h) == 0) return DateParse::Syntax;
    if (i >= s.size() || s[i] != ':') {
        // a bare hour needs AM/PM
        while (i < s.size() && s[i] == ' ') ++i;
        std::string rest = AsciiLower(std::string(s.substr(i)));
        if (rest != "am" && rest != "pm") return DateParse::Syntax;
    } else {
        ++i;
        if (ReadDigits(s, i, mi) == 0) return DateParse::Syntax;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (ReadDigits(s, i, se) == 0) return DateParse::Syntax;
            if (i < s.size() && (s[i] == '.' || s[i] == ':')) {
                bool colonMs = s[i] == ':';
                ++i;
                int64_t frac = 0;
                size_t start = i;
                int n = ReadDigits(s, i, frac);
                if (n == 0 && colonMs) return DateParse::Syntax;
                if (colonMs) {   // hh:mm:ss:mmm is milliseconds
                    if (n > 3) return DateParse::Syntax;
                    p.ticks += frac * 10000;
                    p.fracDigits = 3;
                } else {
                    if (n > 7) return DateParse::Syntax;
                    (void)start;
                    p.fracDigits = n;
                    int64_t t = frac;
                    for (int k = n; k < 7; ++k) t *= 10;
                    p.ticks += t;
                }
            }
        }
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size()) {
        std::string rest = AsciiLower(std::string(s.substr(i)));
        if (rest == "am" || rest == "pm") {
            if (h < 1 || h > 12) return DateParse::Syntax;
            if (rest == "am" && h == 12) h = 0;
            if (rest == "pm" && h != 12) h += 12;
        } else {
            return DateParse::Syntax;
        }
    }
    if (h > 23 || mi > 59 || se > 59) return DateParse::Syntax;
    p.ticks += (h * 3600 + mi * 60 + se) * kTicksPerSecond;
    return DateParse::Ok;
}

// Reads a date (and optional time) the way SQL Server reads a character string for the
// given date type under the session's DATEFORMAT.
DateParse ParseDateText(std::string_view text, DateOrder order, SqlType target, DateParts& p) {
    std::string_view s = TrimBlanks(text);
    if (s.empty()) return DateParse::Ok;   // 1900-01-01 00:00
    bool legacy = target == SqlType::DateTime || target == SqlType::SmallDateTime;
    // Split off a time part: after 'T' in ISO form, or after the first blank.
    std::string_view datePart = s, timePart;
    size_t tpos = s.find('T');
    bool iso = false;
    if (tpos != std::string_view::npos && tpos == 10 && s.size() > 11) {
        datePart = s.substr(0, 10);
        timePart = s.substr(11);
        iso = true;
    } else {
        size_t sp = s.find(' ');
        if (sp != std::string_view::npos) {
            datePart = s.substr(0, sp);
            timePart = TrimBlanks(s.substr(sp + 1));
        }
    }
    // A time alone.
    if (datePart.find(':') != std::string_view::npos) {
        if (!timePart.empty()) {
            // "14:30 PM"-style: time followed by AM/PM
            std::string all(datePart);
            all += ' ';
            all += timePart;
            return ParseTime(all, p);
        }
        return ParseTime(datePart, p);
    }
    int64_t a = 0, b = 0, c = 0;
    int na = 0, nb = 0, nc = 0;
    size_t i = 0;
    na = ReadDigits(datePart, i, a);
    if (na == 0) return DateParse::Syntax;
    if (i == datePart.size()) {
        // Unseparated: yyyymmdd or yymmdd.
        if (na == 8) { p.y = int(a / 10000); p.m = int(a / 100 % 100); p.d = int(a % 100); }
        else if (na == 6) { int yy = int(a / 10000); p.y = yy < 50 ? 2000 + yy : 1900 + yy; p.m = int(a / 100 % 100); p.d = int(a % 100); }
        else return DateParse::Syntax;
    } else {
        char sep = datePart[i];
        if (sep != '.' && sep != '/' && sep != '-') return DateParse::Syntax;
        ++i;
        nb = ReadDigits(datePart, i, b);
        if (nb == 0 || i >= datePart.size() || datePart[i] != sep) return DateParse::Syntax;
        ++i;
        nc = ReadDigits(datePart, i, c);
        if (nc == 0 || i != datePart.size()) return DateParse::Syntax;
        if (iso && !(na == 4 && sep == '-')) return DateParse::Syntax;
        auto year = [](int64_t v, int n) -> int {
            if (n <= 2) return int(v < 50 ? 2000 + v : 1900 + v);
            return int(v);
        };
        if (na >= 3) {
            // The year comes first.  The older types keep DATEFORMAT's order of day and month;
            // date and datetime2 read year-month-day.
            bool dayFirst = order == DateOrder::DMY || order == DateOrder::YDM || order == DateOrder::DYM;
            if (iso || !legacy || !dayFirst) { p.y = int(a); p.m = int(b); p.d = int(c); }
            else { p.y = int(a); p.d = int(b); p.m = int(c); }
            if (nb > 2 || nc > 2) return DateParse::Syntax;
        } else {
            int64_t v[3] = {a, b, c};
            int n[3] = {na, nb, nc};
            int yi = 2, mi = 0, di = 1;
            switch (order) {
                case DateOrder::MDY: mi = 0; di = 1; yi = 2; break;
                case DateOrder::DMY: di = 0; mi = 1; yi = 2; break;
                case DateOrder::YMD: yi = 0; mi = 1; di = 2; break;
                case DateOrder::YDM: yi = 0; di = 1; mi = 2; break;
                case DateOrder::MYD: mi = 0; yi = 1; di = 2; break;
                case DateOrder::DYM: di = 0; yi = 1; mi = 2; break;
            }
            if (n[mi] > 2 || n[di] > 2 || n[yi] == 3 || n[yi] > 4) return DateParse::Syntax;
            p.y = year(v[yi], n[yi]);
            p.m = int(v[mi]);
            p.d = int(v[di]);
        }
    }
    if (!timePart.empty()) {
        DateParse r = ParseTime(timePart, p);
        if (r != DateParse::Ok) return r;
    }
    if (p.m < 1 || p.m > 12 || p.d < 1 || p.y < 1 || p.y > 9999 || p.d > DaysInMonth(p.y, p.m))
        return legacy ? DateParse::Range : DateParse::Syntax;
    return DateParse::Ok;
}

// Rounds a datetime's time to SQL Server's 1/300 second; may carry into the next day.
void RoundDateTime(int32_t& days, int64_t& ticks) {
    int64_t n300 = (ticks * 3 + 50000) / 100000;
    if (n300 >= 300LL * 86400) { n300 -= 300LL * 86400; ++days; }
    ticks = (n300 * 100000 + 1) / 3;
}

// Rounds a smalldatetime to the minute (29.999 s and up rounds up).
void RoundSmallDateTime(int32_t& days, int64_t& ticks) {
    int64_t minute = 60 * kTicksPerSecond;
    int64_t m = ticks / minute, rest = ticks % minute;
    if (rest >= 29999 * 10000LL) ++m;
    if (m >= 1440) { m -= 1440; ++days; }
    ticks = m * minute;
}

// Checks a date value against the range of its type and rounds its time as the type does.
Value FinishDate(int32_t days, int64_t ticks, const TypeInfo& to, const std::string& fromName) {
    Value r;
    r.null = false;
    r.type = to;
    switch (to.type) {
        case SqlType::DateTime:
            RoundDateTime(days, ticks);
            if (days < DaysFromCivil(1753, 1, 1) || days > DaysFromCivil(9999, 12, 31))
                throw err::DateOutOfRange(fromName, "datetime");
            break;
        case SqlType::SmallDateTime:
            RoundSmallDateTime(days, ticks);
            if (days < 0 || days > DaysFromCivil(2079, 6, 6)) throw err::DateOutOfRange(fromName, "smalldatetime");
            break;
        case SqlType::Date:
            ticks = 0;
            if (days < DaysFromCivil(1, 1, 1) || days > DaysFromCivil(9999, 12, 31))
                throw err::DateOutOfRange(fromName, "date");
            break;
        default: {
            int scale = to.scale;
            int64_t unit = 1;
            for (int k = scale; k < 7; ++k) unit *= 10;
            ticks = (ticks + unit / 2) / unit * unit;
            if (ticks >= kTicksPerDay) { ticks -= kTicksPerDay; ++days; }
            if (days < DaysFromCivil(1, 1, 1) || days > DaysFromCivil(9999, 12, 31))
                throw err::DateOutOfRange(fromName, "datetime2");
            break;
        }
    }
    r.dt.days = days;
    r.dt.ticks = ticks;
    return r;
}

// The value of a character string as a number of the integer kinds.
Value TextToInteger(const Value& v, const TypeInfo& to) {
    std::string_view s = TrimBlanks(v.s);
    std::string from = FromTypeName(v);
    if (s.empty()) { Value r = IntValue(0, to.type); r.type = to; return r; }
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') { neg = s[0] == '-'; ++i; }
    if (i >= s.size()) throw err::ConversionFailed(from, v.s, TypeName(to.type));
    __int128 acc = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            if (to.type == SqlType::Bit) break;
            throw err::ConversionFailed(from, v.s, TypeName(to.type));
        }
        if (acc < Pow10(20)) acc = acc * 10 + (s[i] - '0');
    }
    if (to.type == SqlType::Bit) {
        std::string t = AsciiLower(std::string(s));
        if (t == "true") return IntValue(1, SqlType::Bit);
        if (t == "false") return IntValue(0, SqlType::Bit);
        if (i != s.size()) throw err::ConversionFailed(from, v.s, "bit");
        return IntValue(acc != 0 ? 1 : 0, SqlType::Bit);
    }
    if (neg) acc = -acc;
    int64_t lo = 0, hi = 0;
    switch (to.type) {
        case SqlType::TinyInt: lo = 0; hi = 255; break;
        case SqlType::SmallInt: lo = -32768; hi = 32767; break;
        case SqlType::Int: lo = INT32_MIN; hi = INT32_MAX; break;
        default: lo = INT64_MIN; hi = INT64_MAX; break;
    }
    if (acc < lo || acc > hi) {
        if (to.type == SqlType::TinyInt || to.type == SqlType::SmallInt)
            throw SqlError(244, 16, 1, "The conversion of the " + from + " value '" + v.s + "' overflowed an " +
                                           (to.type == SqlType::TinyInt ? "INT1" : "INT2") +
                                           " column. Use a larger integer column.", ErrorScope::Batch);
        throw SqlError(248, 16, 1, "The conversion of the " + from + " value '" + v.s + "' overflowed an " +
                                       (to.type == SqlType::Int ? "int" : "bigint") + " column.", ErrorScope::Batch);
    }
    Value r = IntValue(int64_t(acc), to.type);
    return r;
}

// Parses [sign] digits [. digits] into an unscaled number and its scale; false when the
// text is not such a number.
bool ParseDecimalText(std::string_view s, __int128& digits, int& scale, int& intDigits) {
    size_t i = 0;
    bool neg = false;
    digits = 0;
    scale = 0;
    intDigits = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) { neg = s[i] == '-'; ++i; }
    bool any = false, dot = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && !dot) { dot = true; continue; }
        if (c < '0' || c > '9') return false;
        any = true;
        if (DigitCount(digits) >= 38) return false;
        digits = digits * 10 + (c - '0');
        if (dot) ++scale;
        else if (digits != 0) ++intDigits;
    }
    if (!any) return false;
    if (neg) digits = -digits;
    return true;
}

// A character string as float: [sign] digits [. digits] [e [sign] digits].
bool ParseFloatText(std::string_view s, double& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    while (i < s.size() && isdigit((unsigned char)s[i])) { ++i; digits = true; }
    if (i < s.size() && s[i] == '.') { ++i; while (i < s.size() && isdigit((unsigned char)s[i])) { ++i; digits = true; } }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool ed = false;
        while (i < s.size() && isdigit((unsigned char)s[i])) { ++i; ed = true; }
        if (!ed) return false;
    }
    if (i != s.size()) return false;
    out = std::strtod(std::string(s).c_str(), nullptr);
    return std::isfinite(out);
}

// A number of any numeric kind as a double.
double AsDouble(const Value& v) {
    switch (v.type.type) {
        case SqlType::Real: case SqlType::Float: return v.f;
        case SqlType::Money: case SqlType::SmallMoney: return double(v.i) / 10000.0;
        case SqlType::Decimal: return double(v.dec) / double(Pow10(v.type.scale));
        default: return double(v.i);
    }
}

// A number as an unscaled decimal of the given scale (rounded).
__int128 AsScaled(const Value& v, int scale) {
    switch (v.type.type) {
        case SqlType::Real: case SqlType::Float: {
            long double x = (long double)v.f * (long double)Pow10(scale);
            return (__int128)llroundl(x);
        }
        case SqlType::Money: case SqlType::SmallMoney: return Rescale(v.i, 4, scale);
        case SqlType::Decimal: return Rescale(v.dec, v.type.scale, scale);
        default: return (__int128)v.i * Pow10(scale);
    }
}

// Checks an integer against the range of an integer type (error 220 when it does not fit).
Value FitInteger(__int128 x, const TypeInfo& to, const std::string& from) {
    int64_t lo, hi;
    switch (to.type) {
        case SqlType::Bit: return IntValue(x != 0 ? 1 : 0, SqlType::Bit);
        case SqlType::TinyInt: lo = 0; hi = 255; break;
        case SqlType::SmallInt: lo = -32768; hi = 32767; break;
        case SqlType::Int: lo = INT32_MIN; hi = INT32_MAX; break;
        default: lo = INT64_MIN; hi = INT64_MAX; break;
    }
    if (x < lo || x > hi) {
        if (from == "int" || from == "bigint" || from == "smallint" || from == "tinyint")
            throw SqlError(220, 16, 2, "Arithmetic overflow error for data type " + TypeName(to.type) + ", value = " +
                                           Int128Text(x) + ".", ErrorScope::Statement, true);
        throw SqlError(8115, 16, 2, "Arithmetic overflow error converting " + from + " to data type " +
                                        TypeName(to.type) + ".", ErrorScope::Statement, true);
    }
    return IntValue(int64_t(x), to.type);
}

// Formats a double as CAST(float AS varchar) does: six significant digits, a three-digit exponent.
std::string FloatText(double f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", f);
    std::string s = buf;
    size_t e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        char sign = ex[0];
        std::string digits = ex.substr(1);
        while (digits.size() < 3) digits = "0" + digits;
        s = mant + "e" + sign + digits;
    }
    return s;
}

const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// Converts a value to the given type following SQL Server's implicit conversion rules.
Value Convert(const Value& v, const TypeInfo& to, const ConvertContext& ctx) {
    if (v.null) return NullValue(to);
    SqlType f = v.type.type, t = to.type;
    std::string from = TypeName(f);
    if (IsCharacter(t)) {
        Value r;
        r.null = false;
        r.type = to;
        r.s = IsCharacter(f) ? v.s : ToText(v);
        if (!IsUnicode(t) && ctx.codePage) ctx.codePage->NarrowInPlace(r.s);
        return r;
    }
    if (t == SqlType::Binary || t == SqlType::VarBinary) {
        if (f == SqlType::Binary || f == SqlType::VarBinary) { Value r = v; r.type = to; return r; }
        throw SqlError(257, 16, 3, "Implicit conversion from data type " + from + " to " + TypeName(t) +
                                       " is not allowed. Use the CONVERT function to run this query.", ErrorScope::Batch);
    }
    if (IsCharacter(f)) {
        std::string_view s = TrimBlanks(v.s);
        if (IsInteger(t)) return TextToInteger(v, to);
        if (t == SqlType::Float || t == SqlType::Real) {
            double d = 0;
            if (!s.empty() && !ParseFloatText(s, d)) throw err::ErrorConverting(from, TypeName(t));
            Value r = FloatValue(t == SqlType::Real ? double(float(d)) : d);
            r.type = to;
            return r;
        }
        if (t == SqlType::Decimal) {
            __int128 digits;
            int scale, intDigits;
            if (!ParseDecimalText(s, digits, scale, intDigits)) throw err::ErrorConverting(from, "numeric");
            __int128 x = Rescale(digits, scale, to.scale);
            if (DigitCount(x) > to.precision)
                throw SqlError(8115, 16, 2, "Arithmetic overflow error converting " + from + " to data type numeric.",
                               ErrorScope::Statement, true);
            return DecimalValue(x, to.precision, to.scale);
        }
        if (t == SqlType::Money || t == SqlType::SmallMoney) {
            std::string clean;
            for (char c : s) if (c != ',' && c != '$') clean += c;
            if (clean.empty()) { Value r = IntValue(0, t); r.type = to; return r; }
            __int128 digits;
            int scale, intDigits;
            if (!ParseDecimalText(clean, digits, scale, intDigits)) throw err::MoneySyntax(from == "nvarchar" ? "nchar" : "char");
            Value r = IntValue(int64_t(Rescale(digits, scale, 4)), t);
            r.type = to;
            return r;
        }
        if (IsDateKind(t)) {
            DateParts p;
            DateParse res = ParseDateText(v.s, ctx.dateOrder, t, p);
            if (res == DateParse::Syntax) throw err::DateConversion();
            if (res == DateParse::Range) throw err::DateOutOfRange(from, TypeName(t));
            if ((t == SqlType::DateTime || t == SqlType::SmallDateTime) && p.fracDigits > 3)
                throw err::DateConversion();
            if (t == SqlType::DateTime && p.y < 1753) throw err::DateOutOfRange(from, "datetime");
            if (t == SqlType::SmallDateTime && (p.y < 1900 || p.y > 2079)) throw err::DateOutOfRange(from, "smalldatetime");
            return FinishDate(DaysFromCivil(p.y, p.m, p.d), p.ticks, to, from);
        }
    }
    if (IsDateKind(f)) {
        if (IsDateKind(t)) {
            if (f == SqlType::Date && t != SqlType::Date) return FinishDate(v.dt.days, 0, to, from);
            return FinishDate(v.dt.days, v.dt.ticks, to, from);
        }
        throw SqlError(257, 16, 3, "Implicit conversion from data type " + from + " to " + TypeName(t) +
                                       " is not allowed. Use the CONVERT function to run this query.", ErrorScope::Batch);
    }
    // From here the source is a number.
    if (IsDateKind(t)) {
        if (t == SqlType::Date || t == SqlType::DateTime2 || f == SqlType::Decimal || f == SqlType::Money)
            throw err::OperandClash(from, TypeName(t));
        double d = AsDouble(v);
        double days = std::floor(d);
        int64_t ticks = int64_t(std::llround((d - days) * double(kTicksPerDay)));
        if (days < -53690 || days > 2958463) throw err::DateOutOfRange("expression", TypeName(t));
        return FinishDate(int32_t(days), ticks, to, from);
    }
    if (IsInteger(t)) {
        if (IsInteger(f)) return FitInteger(v.i, to, from);
        if (f == SqlType::Float || f == SqlType::Real) {
            double d = std::trunc(v.f);
            if (d < -9.3e18 || d > 9.3e18) throw err::ArithmeticOverflow(TypeName(t));
            return FitInteger((__int128)d, to, from);
        }
        if (f == SqlType::Money || f == SqlType::SmallMoney) return FitInteger(Rescale(v.i, 4, 0), to, from);
        // numeric to an integer truncates
        __int128 p = Pow10(v.type.scale);
        return FitInteger(v.dec / p, to, from);
    }
    if (t == SqlType::Float || t == SqlType::Real) {
        double d = AsDouble(v);
        Value r = FloatValue(t == SqlType::Real ? double(float(d)) : d);
        r.type = to;
        return r;
    }
    if (t == SqlType::Decimal) {
        if ((f == SqlType::Float || f == SqlType::Real) && std::fabs(v.f) >= 1e38)
            throw SqlError(8115, 16, 6, "Arithmetic overflow error converting float to data type numeric.",
                           ErrorScope::Statement, true);
        __int128 x = AsScaled(v, to.scale);
        if (DigitCount(x) > to.precision)
            throw SqlError(8115, 16, 2, "Arithmetic overflow error converting " + from + " to data type numeric.",
                           ErrorScope::Statement, true);
        return DecimalValue(x, to.precision, to.scale);
    }
    if (t == SqlType::Money || t == SqlType::SmallMoney) {
        __int128 x = AsScaled(v, 4);
        __int128 lim = t == SqlType::Money ? (__int128)INT64_MAX : (__int128)214748'3647LL;
        if (x > lim || x < -lim - 1) throw err::ArithmeticOverflow(TypeName(t));
        Value r = IntValue(int64_t(x), t);
        r.type = to;
        return r;
    }
    throw err::OperandClash(from, TypeName(t));
}

// Fits a converted character value into its column's length.
Value FitToColumn(Value v, const TypeInfo& col, const ConvertContext& ctx) {
    Value r;
    if (!v.null && IsCharacter(v.type.type) && IsCharacter(col.type)) {
        // text to text: no conversion but the code page, and no copy of the text
        r = std::move(v);
        r.type = col;
        if (!IsUnicode(col.type) && ctx.codePage) ctx.codePage->NarrowInPlace(r.s);
    } else {
        r = Convert(v, col, ctx);
    }
    if (r.null || !IsCharacter(col.type) || col.length <= 0) return r;
    size_t len = IsUnicode(col.type) ? Utf16Length(r.s) : CharLength(r.s);
    size_t max = size_t(col.length);
    if (len > max) {
        std::string head = CharPrefix(r.s, max);
        std::string_view tail = std::string_view(r.s).substr(head.size());
        for (char c : tail) if (c != ' ') throw err::Truncation();
        r.s = head;
        len = max;
    }
    if ((col.type == SqlType::Char || col.type == SqlType::NChar) && len < max) r.s.append(max - len, ' ');
    return r;
}

// The text of a value as CAST(value AS varchar) writes it (style 0).
std::string ToText(const Value& v) {
    if (v.null) return "";
    char buf[80];
    switch (v.type.type) {
        case SqlType::Bit: case SqlType::TinyInt: case SqlType::SmallInt: case SqlType::Int: case SqlType::BigInt:
            return std::to_string(v.i);
        case SqlType::Real: case SqlType::Float: return FloatText(v.f);
        case SqlType::Money: case SqlType::SmallMoney: {
            __int128 cents = Rescale(v.i, 4, 2);
            std::string s = Int128Text(cents < 0 ? -cents : cents);
            while (s.size() < 3) s = "0" + s;
            return std::string(cents < 0 ? "-" : "") + s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
        }
        case SqlType::Decimal: {
            __int128 x = v.dec;
            std::string s = Int128Text(x < 0 ? -x : x);
            int sc = v.type.scale;
            if (sc > 0) {
                while (int(s.size()) <= sc) s = "0" + s;
                s = s.substr(0, s.size() - sc) + "." + s.substr(s.size() - sc);
            }
            return (x < 0 ? "-" : "") + s;
        }
        case SqlType::Date: {
            int y, m, d;
            CivilFromDays(v.dt.days, y, m, d);
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
            return buf;
        }
        case SqlType::DateTime2: {
            int y, m, d;
            CivilFromDays(v.dt.days, y, m, d);
            int64_t t = v.dt.ticks;
            int64_t secs = t / kTicksPerSecond, frac = t % kTicksPerSecond;
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(secs / 3600),
                          int(secs / 60 % 60), int(secs % 60));
            std::string s = buf;
            int sc = v.type.scale;
            if (sc > 0) {
                char f[16];
                std::snprintf(f, sizeof f, "%07lld", (long long)frac);
                s += ".";
                s += std::string(f).substr(0, sc);
            }
            return s;
        }
        case SqlType::DateTime: case SqlType::SmallDateTime: {
            int y, m, d;
            CivilFromDays(v.dt.days, y, m, d);
            int64_t mins = v.dt.ticks / (60 * kTicksPerSecond);
            int h = int(mins / 60), mi = int(mins % 60);
            int h12 = h % 12 == 0 ? 12 : h % 12;
            std::snprintf(buf, sizeof buf, "%s %2d %d %2d:%02d%s", kMonths[m - 1], d, y, h12, mi, h < 12 ? "AM" : "PM");
            return buf;
        }
        default: return v.s;
    }
}

// The type both operands are converted to: the one of higher precedence; two decimals
// widen to hold both.
TypeInfo CommonType(const TypeInfo& a, const TypeInfo& b) {
    if (a.type == SqlType::Decimal && b.type == SqlType::Decimal) {
        int scale = std::max(a.scale, b.scale);
        int ip = std::max(a.precision - a.scale, b.precision - b.scale);
        return MakeType(SqlType::Decimal, 0, std::min(38, ip + scale), scale);
    }
    const TypeInfo& w = Precedence(a.type) >= Precedence(b.type) ? a : b;
    const TypeInfo& o = &w == &a ? b : a;
    if (w.type == SqlType::Decimal && IsInteger(o.type)) {
        int ip = std::max(w.precision - w.scale, o.type == SqlType::BigInt ? 19 : 10);
        return MakeType(SqlType::Decimal, 0, std::min(38, ip + w.scale), w.scale);
    }
    if (IsCharacter(w.type)) return MakeType(w.type, -1);
    return w;
}

// Compares two non-NULL values as SQL Server does after implicit conversion.
int CompareValues(const Value& a, const Value& b, const ConvertContext& ctx) {
    if (IsCharacter(a.type.type) && IsCharacter(b.type.type)) return CompareText(a.s, b.s);
    TypeInfo t = CommonType(a.type, b.type);
    Value x = a.type.type == t.type && (t.type != SqlType::Decimal || a.type.scale == t.scale) ? a : Convert(a, t, ctx);
    Value y = b.type.type == t.type && (t.type != SqlType::Decimal || b.type.scale == t.scale) ? b : Convert(b, t, ctx);
    auto cmp = [](auto p, auto q) { return p < q ? -1 : p > q ? 1 : 0; };
    switch (t.type) {
        case SqlType::Real: case SqlType::Float: return cmp(x.f, y.f);
        case SqlType::Decimal: return cmp(x.dec, y.dec);
        case SqlType::SmallDateTime: case SqlType::DateTime: case SqlType::Date: case SqlType::DateTime2:
            if (x.dt.days != y.dt.days) return cmp(x.dt.days, y.dt.days);
            return cmp(x.dt.ticks, y.dt.ticks);
        case SqlType::Binary: case SqlType::VarBinary: return cmp(x.s, y.s);
        default:
            if (IsCharacter(t.type)) return CompareText(x.s, y.s);
            return cmp(x.i, y.i);
    }
}

// Arithmetic on two values with SQL Server's result types (simplified for decimals).
Value Arithmetic(char op, const Value& a, const Value& b, const ConvertContext& ctx) {
    if (op == '+' && IsCharacter(a.type.type) && IsCharacter(b.type.type)) {
        SqlType t = IsUnicode(a.type.type) || IsUnicode(b.type.type) ? SqlType::NVarChar : SqlType::VarChar;
        if (a.null || b.null) return NullValue(MakeType(t, -1));
        return StringValue(a.s + b.s, t);
    }
    TypeInfo t = CommonType(a.type, b.type);
    if (IsCharacter(t.type)) t = MakeType(SqlType::Int);
    if (a.null || b.null) return NullValue(t);
    if (IsDateKind(t.type)) {
        Value x = Convert(a, t, ctx), y = IsDateKind(b.type.type) ? Convert(b, t, ctx) : b;
        double dx = x.dt.days + double(x.dt.ticks) / kTicksPerDay;
        double dy = IsDateKind(b.type.type) ? y.dt.days + double(y.dt.ticks) / kTicksPerDay : AsDouble(Convert(b, MakeType(SqlType::Float), ctx));
        double r = op == '+' ? dx + dy : op == '-' ? dx - dy : throw err::OperandClash(TypeName(t.type), "arithmetic");
        return Convert(FloatValue(r), t, ctx);
    }
    if (IsInteger(t.type)) {
        if (t.type == SqlType::Bit || t.type == SqlType::TinyInt || t.type == SqlType::SmallInt) t = MakeType(SqlType::Int);
        Value x = Convert(a, t, ctx), y = Convert(b, t, ctx);
        __int128 r;
        switch (op) {
            case '+': r = (__int128)x.i + y.i; break;
            case '-': r = (__int128)x.i - y.i; break;
            case '*': r = (__int128)x.i * y.i; break;
            case '/': if (y.i == 0) throw err::DivideByZero(); r = x.i / y.i; break;
            default: if (y.i == 0) throw err::DivideByZero(); r = x.i % y.i; break;
        }
        int64_t lo = t.type == SqlType::Int ? INT32_MIN : INT64_MIN, hi = t.type == SqlType::Int ? INT32_MAX : INT64_MAX;
        if (r < lo || r > hi) throw err::ArithmeticOverflow(TypeName(t.type));
        return IntValue(int64_t(r), t.type);
    }
    if (t.type == SqlType::Decimal || t.type == SqlType::Money || t.type == SqlType::SmallMoney) {
        int scale = t.type == SqlType::Decimal ? t.scale : 4;
        __int128 x = AsScaled(a, scale), y = AsScaled(b, scale), r;
        int rs = scale;
        switch (op) {
            case '+': r = x + y; break;
            case '-': r = x - y; break;
            case '*': r = x * y; rs = scale * 2; break;
            case '/':
                if (y == 0) throw err::DivideByZero();
                rs = std::max(6, scale);
                r = (x * Pow10(rs)) / y;
                break;
            default: if (y == 0) throw err::DivideByZero(); r = x % y; break;
        }
        if (t.type != SqlType::Decimal) {
            Value m = IntValue(int64_t(Rescale(r, rs, 4)), t.type);
            return m;
        }
        int p = std::min(38, std::max(DigitCount(r), rs + 1));
        return DecimalValue(r, p, rs);
    }
    double x = AsDouble(Convert(a, MakeType(SqlType::Float), ctx)), y = AsDouble(Convert(b, MakeType(SqlType::Float), ctx));
    double r;
    switch (op) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        case '/': if (y == 0) throw err::DivideByZero(); r = x / y; break;
        default: if (y == 0) throw err::DivideByZero(); r = std::fmod(x, y); break;
    }
    return FloatValue(r);
}

// Unary minus.
Value Negate(const Value& v) {
    Value r = v;
    if (v.null) return r;
    switch (v.type.type) {
        case SqlType::Real: case SqlType::Float: r.f = -v.f; break;
        case SqlType::Decimal: r.dec = -v.dec; break;
        default:
            if (IsCharacter(v.type.type)) throw err::OperandClash(TypeName(v.type.type), "unary minus");
            r.i = -v.i;
            break;
    }
    return r;
}

}  // namespace standin
