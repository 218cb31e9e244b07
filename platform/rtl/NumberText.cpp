// Numbers as text, in the shapes the system's data and statements expect: integers in
// plain decimal digits, floating values in the general format with 15 significant
// digits and the regional decimal separator.  Nothing here depends on the C library's
// locale: the window toolkit may switch LC_NUMERIC under us.
#include "SysUtils.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <limits>

// Writes an integer as decimal digits, "-" ahead of a negative value.
AnsiString IntToStr(int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AnsiString(buffer, result.ptr);
}

// Reads an optional sign and at least one digit, nothing else (no blanks), into a 32-bit
// integer.  False for anything else and for values outside the 32-bit range.
bool TryStrToInt(const AnsiString& text, int& value) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    if (pos == text.size()) return false;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t(std::numeric_limits<int>::max()) + 1) return false;
    }
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(signedValue);
    return true;
}

// TryStrToInt, raising EConvertError with the offending text.
int StrToInt(const AnsiString& text) {
    int value;
    if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

// The general format with 15 significant digits, as the original platform writes a
// double: the value is first rounded to 15 significant digits, d.ddd...×10^e.  When
// e >= 15 or e < -4 it is written in exponent form ("1E15", "1,5E-5": mantissa without
// trailing zeros, "E", "-" only for a negative exponent, no leading zeros); otherwise in
// fixed form without trailing zeros and with the separator only when a fraction remains
// (12,5; 2; 0,0001).  -0 is "0"; NaN and the infinities are "NAN", "INF" and "-INF".
AnsiString FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // 15 significant digits: "d.dddddddddddddde±x".
    char buffer[40];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view sci(buffer, written.ptr - buffer);
    bool negative = sci[0] == '-';
    if (negative) sci.remove_prefix(1);
    size_t ePos = sci.find('e');
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(), exponent);
    std::string digits;
    digits.reserve(15);
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    AnsiString text;
    if (negative) text += '-';
    if (exponent >= 15 || exponent < -4) {
        text += digits[0];
        if (digits.size() > 1) { text += FormatSettings.DecimalSeparator; text.append(digits, 1); }
        text += 'E';
        text += IntToStr(exponent);
    } else if (exponent < 0) {
        text += '0';
        text += FormatSettings.DecimalSeparator;
        text.append(size_t(-exponent - 1), '0');
        text += digits;
    } else {
        size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits;
            text.append(integerDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, integerDigits);
            text += FormatSettings.DecimalSeparator;
            text.append(digits, integerDigits);
        }
    }
    return text;
}

// Reads a number written with the regional decimal separator: blanks around it allowed,
// an optional sign, digits with at most one separator (at least one digit), and an
// optional exponent "E"/"e" with sign and digits.  No thousands separators, no "INF" or
// "NAN"; a value beyond the double range is refused, one too small for it reads as 0.
bool TryStrToFloat(const AnsiString& text, double& value) {
    size_t pos = 0, end = text.size();
    while (pos < end && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    while (end > pos && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    // Rebuild the number in the C locale's form: '.' as the separator.
    std::string number;
    number.reserve(end - pos);
    if (pos < end && (text[pos] == '-' || text[pos] == '+')) number += text[pos++];
    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; pos < end; ++pos) {
        char c = text[pos];
        if (c >= '0' && c <= '9') { number += c; ++mantissaDigits; }
        else if (c == FormatSettings.DecimalSeparator && !separatorSeen) { number += '.'; separatorSeen = true; }
        else break;
    }
    if (mantissaDigits == 0) return false;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        number += 'e';
        ++pos;
        if (pos < end && (text[pos] == '-' || text[pos] == '+')) number += text[pos++];
        int exponentDigits = 0;
        for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos) { number += text[pos]; ++exponentDigits; }
        if (exponentDigits == 0) return false;
    }
    if (pos != end) return false;
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* stop = nullptr;
    double parsed = strtod_l(number.c_str(), &stop, cLocale);
    if (stop != number.c_str() + number.size() || std::isinf(parsed)) return false;
    value = parsed;
    return true;
}

// TryStrToFloat, raising EConvertError with the offending text.
double StrToFloat(const AnsiString& text) {
    double value;
    if (!TryStrToFloat(text, value)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}
