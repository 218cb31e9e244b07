// The source date rule (see SourceDateRule.h).  Dates of the old program were written
// by hand or by several versions of it, so each column kind has its own tolerance: a
// date-time column never fails (the zero date-time stands for what it cannot read), a
// date column refuses what it cannot read, and a time column falls back to midnight.
#include "SourceDateRule.h"
#include <algorithm>
#include <ctime>

namespace {

// The characters from position `first` (counting from 1) to `last`, as far as the
// text reaches: the original platform's Copy.
std::string_view Piece(std::string_view text, size_t first, size_t last) {
    if (first > text.size()) return {};
    return text.substr(first - 1, last - first + 1);
}

// A whole number in the strict form of StrToInt: optional sign, then digits only,
// within the 32-bit range.
bool WholeNumber(std::string_view text, int& value) {
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) pos = 1;
    if (pos == text.size() || text.size() - pos > 10) return false;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return false;
        magnitude = magnitude * 10 + (text[pos] - '0');
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = int(signedValue);
    return true;
}

// A date and a time of day joined into one value; before day 0 the time counts
// backwards, so that the fraction's absolute value stays the time of day.
TDateTime Combine(TDateTime date, TDateTime time) {
    return date >= 0 ? date + time : date - time;
}

// Reads digits only (no sign, no blanks), 1 to 9 of them.
bool Digits(std::string_view text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Splits the text at the separator into exactly three runs of digits.
bool ThreeNumbers(std::string_view text, char separator, int numbers[3], size_t lengths[3]) {
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find(separator) : text.size();
        if (end == std::string_view::npos) return false;
        if (!Digits(text.substr(0, end), numbers[i])) return false;
        lengths[i] = end;
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    return true;
}

// A year written with one or two digits lies within 50 years of now, as the original
// platform reads dates; longer years are taken as written.
int FullYear(int year, size_t digits) {
    if (digits > 2) return year;
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const int windowStart = local.tm_year + 1900 - 50;
    year += windowStart / 100 * 100;
    return year < windowStart ? year + 100 : year;
}

// One of the three date forms: the text as three numbers split by `separator`, the
// year at `yearIndex` and the day at `dayIndex` (the month is in the middle).
bool DateForm(std::string_view text, char separator, int yearIndex, int dayIndex, TDateTime& value) {
    int numbers[3];
    size_t lengths[3];
    if (!ThreeNumbers(text, separator, numbers, lengths)) return false;
    return TryEncodeDate(FullYear(numbers[yearIndex], lengths[yearIndex]), numbers[1], numbers[dayIndex], value);
}

}  // namespace

// Date-time column: pieces by position; the characters between them are never looked
// at, so "2010/03/15" reads as well as "2010-03-15".
TDateTime SourceDateTimeValue(std::string_view stored) {
    if (stored.size() < 10) return 0;
    int year, month, day, hour = 0, minute = 0, second = 0, ms = 0;
    if (!WholeNumber(Piece(stored, 1, 4), year) || !WholeNumber(Piece(stored, 6, 7), month) ||
        !WholeNumber(Piece(stored, 9, 10), day))
        return 0;
    if (stored.size() > 10 &&
        (!WholeNumber(Piece(stored, 12, 13), hour) || !WholeNumber(Piece(stored, 15, 16), minute)))
        return 0;
    if (stored.size() > 16 && !WholeNumber(Piece(stored, 18, 19), second)) return 0;
    if (stored.size() > 19 && !WholeNumber(Piece(stored, 21, 23), ms)) return 0;
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, ms, time)) return 0;
    return Combine(date, time);
}

// Date column: the three forms in their order; a date followed by a time fits none.
bool TrySourceDateValue(std::string_view stored, char dateSeparator, TDateTime& value) {
    const AnsiString text = Trim(AnsiString(stored));
    if (text.empty()) return TryEncodeDate(1900, 1, 1, value);
    return DateForm(text, dateSeparator, 0, 2, value)   // (a) year, month, day by the date separator
        || DateForm(text, '-', 2, 0, value)             // (b) dd-mm-yyyy
        || DateForm(text, '-', 0, 2, value);            // (c) yyyy-mm-dd
}

// Time column: a date ahead of a blank and a fraction after "." are dropped.
TDateTime SourceTimeValue(std::string_view stored, char timeSeparator) {
    const size_t blank = stored.find(' ');
    if (blank != std::string_view::npos) stored.remove_prefix(blank + 1);
    stored = stored.substr(0, stored.find('.'));
    const AnsiString text = Trim(AnsiString(stored));
    int parts[3] = {0, 0, 0};
    size_t count = 0, start = 0;
    while (count < 3) {
        const size_t end = std::min(text.find(timeSeparator, start), text.size());
        const std::string_view part = std::string_view(text).substr(start, end - start);
        if (part.size() > 2 || !Digits(part, parts[count])) return 0;
        ++count;
        if (end == text.size()) break;
        start = end + 1;
        if (count == 3) return 0;   // a fourth piece
    }
    if (count < 2) return 0;
    TDateTime time;
    return TryEncodeTime(parts[0], parts[1], parts[2], 0, time) ? time : 0;
}
