// Values of SQL Server's types and the implicit conversions between them, with SQL Server's
// rules and error numbers (string to number, string to date under DATEFORMAT, rounding).
#pragma once
#include <string>

#include "engine/Engine.h"

namespace standin {

class CodePage;

// The order of day, month and year that SET DATEFORMAT chooses.
enum class DateOrder { MDY, DMY, YMD, YDM, MYD, DYM };
bool ParseDateOrder(const std::string& text, DateOrder& order);

struct ConvertContext {
    DateOrder dateOrder = DateOrder::MDY;
    const CodePage* codePage = nullptr;
};

TypeInfo MakeType(SqlType t, int length = 0, int precision = 0, int scale = 0);
bool IsCharacter(SqlType t);
bool IsUnicode(SqlType t);
bool IsInteger(SqlType t);
bool IsDateKind(SqlType t);
bool IsNumeric(SqlType t);
// The name SQL Server uses for the type in messages ("int", "varchar", "numeric", ...).
std::string TypeName(SqlType t);
// The full declaration as INFORMATION_SCHEMA and scripts show it is built from these.
int Precedence(SqlType t);

Value NullValue(const TypeInfo& t);
Value IntValue(int64_t v, SqlType t = SqlType::Int);
Value FloatValue(double v);
Value StringValue(std::string s, SqlType t = SqlType::VarChar);
Value DecimalValue(__int128 unscaled, int precision, int scale);
Value DateTimeValueOf(int32_t days, int64_t ticks, SqlType t = SqlType::DateTime);

// Days since 1900-01-01 of a civil date, and back.
int32_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int32_t days, int& y, int& m, int& d);

// Converts a value to a type as an implicit conversion (INSERT, comparison) does.
// Throws SqlError with SQL Server's number and text.  Character lengths are not checked here.
Value Convert(const Value& v, const TypeInfo& to, const ConvertContext& ctx);
// Fits a character value into a column of the given length: blanks past the end are dropped,
// anything else is error 8152; varchar loses what its code page cannot hold; char is padded.
Value FitToColumn(Value v, const TypeInfo& column, const ConvertContext& ctx);
// The text CAST(v AS varchar) gives.
std::string ToText(const Value& v);
// Compares two non-NULL values after converting to the type of higher precedence.
int CompareValues(const Value& a, const Value& b, const ConvertContext& ctx);
// The type both sides of a comparison or arithmetic are converted to.
TypeInfo CommonType(const TypeInfo& a, const TypeInfo& b);
// Arithmetic: '+' '-' '*' '/' '%'; NULL in gives NULL out; strings concatenate with '+'.
Value Arithmetic(char op, const Value& a, const Value& b, const ConvertContext& ctx);
Value Negate(const Value& v);

}  // namespace standin
