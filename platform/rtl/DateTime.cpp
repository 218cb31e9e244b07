// Dates and times as the system counts them: a TDateTime is the number of days since
// 30 December 1899, its fraction the time of day.  Before that day the value is
// negative and the time of day is the fraction's absolute value (-1.25 is
// 29 December 1899 06:00), as on the original platform.
#include "SysUtils.h"
#include <cctype>
#include <cmath>
#include <ctime>
#include <cstdlib>

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1 January of year 1 to the given civil date (proleptic Gregorian); the
// classic era-based conversion, exact for every year 1..9999.
int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;   // days since 1970-01-01
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yearOfEra + era * 400 + (month <= 2));
}

const int64_t kEpochShift = DaysFromCivil(1899, 12, 30);   // day 0 of TDateTime, in Unix days

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A TDateTime split into whole days (toward zero) and milliseconds of the day.  The
// value is rounded to the millisecond first, so 23:59:59.9996 becomes the next day's
// midnight and the milliseconds never reach 1000.
void SplitDateTime(TDateTime value, int64_t& days, int64_t& msOfDay) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) { days = 0; msOfDay = 0; return; }
    const int64_t total = std::llround(value * double(kMsPerDay));
    days = total / kMsPerDay;
    msOfDay = std::llabs(total) % kMsPerDay;
}

}  // namespace

// A valid date of the years 1..9999 as a TDateTime at midnight.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const int last = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year));
    if (day > last) return false;
    value = double(DaysFromCivil(year, month, day) - kEpochShift);
    return true;
}

// A valid time of day as the fraction of a day.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return false;
    value = double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / double(kMsPerDay);
    return true;
}

// TryEncodeDate, raising EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day) {
    TDateTime value;
    if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
    return value;
}

// The calendar date of a TDateTime (after rounding to the millisecond).
void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int64_t days, ms;
    SplitDateTime(value, days, ms);
    CivilFromDays(days + kEpochShift, year, month, day);
}

// The time of day of a TDateTime, rounded to the millisecond.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    int64_t days, ms;
    SplitDateTime(value, days, ms);
    millisecond = int(ms % 1000);
    second = int(ms / 1000 % 60);
    minute = int(ms / 60000 % 60);
    hour = int(ms / 3600000);
}

namespace {

// Appends a number with at least the given count of digits.
void AppendPadded(AnsiString& text, int number, int width) {
    AnsiString digits = IntToStr(number);
    if (int(digits.size()) < width) text.append(width - digits.size(), '0');
    text += digits;
}

// Writes a date-time by a regional pattern in the Windows style: d dd M MM y yy yyyy for
// the date, H HH (24 hours) h hh (12 hours when the pattern has an AM/PM mark, else 24)
// m mm s ss for the time, t tt AMPM am/pm for the AM/PM mark; "/" and ":" stand for the
// date and time separators; text in quotes is copied; anything else is copied as it is.
// "M" is always the month; "m" is the minute after an hour (the original platform's
// rule, so "H:mm:ss" and "dd.mm.yyyy" both mean what they say).
AnsiString FormatDateTimePattern(const AnsiString& pattern, TDateTime value) {
    int year, month, day, hour, minute, second, ms;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, ms);
    auto hasAmPm = [&] {
        for (size_t i = 0; i < pattern.size(); ++i)
            if (pattern[i] == 't' || pattern.compare(i, 4, "AMPM") == 0 || pattern.compare(i, 5, "am/pm") == 0)
                return true;
        return false;
    }();
    AnsiString text;
    bool afterHour = false;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (std::isalpha(static_cast<unsigned char>(c))) afterHour = afterHour && (c == 'm');
        switch (c) {
            case 'd': AppendPadded(text, day, run >= 2 ? 2 : 1); break;
            case 'M': AppendPadded(text, month, run >= 2 ? 2 : 1); break;
            case 'y':
                if (run >= 3) AppendPadded(text, year, 4);
                else AppendPadded(text, year % 100, run == 2 ? 2 : 1);
                break;
            case 'H': AppendPadded(text, hour, run >= 2 ? 2 : 1); afterHour = true; break;
            case 'h': {
                int shown = hour;
                if (hasAmPm) { shown = hour % 12; if (shown == 0) shown = 12; }
                AppendPadded(text, shown, run >= 2 ? 2 : 1);
                afterHour = true;
                break;
            }
            case 'm':
                AppendPadded(text, afterHour ? minute : month, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'n': AppendPadded(text, minute, run >= 2 ? 2 : 1); break;
            case 's': AppendPadded(text, second, run >= 2 ? 2 : 1); break;
            case 't': text += hour < 12 ? "AM" : "PM"; break;
            case '/': text.append(run, FormatSettings.DateSeparator); break;
            case ':': text.append(run, FormatSettings.TimeSeparator); break;
            case '\'': case '"': {
                size_t close = pattern.find(c, i + 1);
                if (close == AnsiString::npos) close = pattern.size();
                text.append(pattern, i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            default:
                if (pattern.compare(i, 4, "AMPM") == 0) { text += hour < 12 ? "AM" : "PM"; i += 4; continue; }
                if (pattern.compare(i, 5, "am/pm") == 0) { text += hour < 12 ? "am" : "pm"; i += 5; continue; }
                text.append(run, c);
        }
        i += run;
    }
    return text;
}

}  // namespace

// The date in the regional short date format.
AnsiString DateToStr(TDateTime value) { return FormatDateTimePattern(FormatSettings.ShortDateFormat, value); }

// The time of day in the regional long time format; milliseconds are not shown.
AnsiString TimeToStr(TDateTime value) { return FormatDateTimePattern(FormatSettings.LongTimeFormat, value); }

// The date, and after a blank the time, which is left out when hour, minute and second
// are all zero (a value with milliseconds only is written as a date).
AnsiString DateTimeToStr(TDateTime value) {
    int hour, minute, second, ms;
    DecodeTime(value, hour, minute, second, ms);
    AnsiString text = DateToStr(value);
    if (hour != 0 || minute != 0 || second != 0) { text += ' '; text += TimeToStr(value); }
    return text;
}

namespace {

// Reads an unsigned decimal number of 1..maxDigits digits at pos.
bool ReadNumber(const AnsiString& text, size_t& pos, int maxDigits, int& number, int& digits) {
    number = 0;
    digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        number = number * 10 + (text[pos++] - '0');
        ++digits;
    }
    return digits > 0 && !(pos < text.size() && text[pos] >= '0' && text[pos] <= '9');
}

void SkipBlanks(const AnsiString& text, size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

// Reads a date of three numbers split by the date separator, in the order of the short
// date format (day, month and year in whatever order it puts them).  A year written
// with one or two digits is placed within 50 years of the current one.
bool ReadDate(const AnsiString& text, size_t& pos, TDateTime& value) {
    const AnsiString& format = FormatSettings.ShortDateFormat;
    const size_t d = format.find_first_of("dD"), m = format.find_first_of("Mm"), y = format.find_first_of("yY");
    char order[3] = {'d', 'M', 'y'};
    if (d != AnsiString::npos && m != AnsiString::npos && y != AnsiString::npos) {
        if (y < m && m < d) { order[0] = 'y'; order[1] = 'M'; order[2] = 'd'; }
        else if (m < d && d < y) { order[0] = 'M'; order[1] = 'd'; order[2] = 'y'; }
    }
    int parts[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != FormatSettings.DateSeparator) return false;
            ++pos;
        }
        if (!ReadNumber(text, pos, order[i] == 'y' ? 4 : 2, parts[i], digits[i])) return false;
    }
    int year = 0, month = 0, day = 0, yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == 'd') day = parts[i];
        else if (order[i] == 'M') month = parts[i];
        else { year = parts[i]; yearDigits = digits[i]; }
    }
    if (yearDigits <= 2) {
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        const int currentYear = local.tm_year + 1900;
        const int windowStart = currentYear - 50;
        year += windowStart / 100 * 100;
        if (year < windowStart) year += 100;
    }
    return TryEncodeDate(year, month, day, value);
}

// Reads a time of day: hours, the time separator, minutes, optionally seconds and a
// fraction of up to three digits after ".", and an AM/PM mark after optional blanks.
bool ReadTime(const AnsiString& text, size_t& pos, TDateTime& value) {
    int hour, minute, second = 0, ms = 0, digits;
    if (!ReadNumber(text, pos, 2, hour, digits)) return false;
    if (pos >= text.size() || text[pos] != FormatSettings.TimeSeparator) return false;
    ++pos;
    if (!ReadNumber(text, pos, 2, minute, digits)) return false;
    if (pos < text.size() && text[pos] == FormatSettings.TimeSeparator) {
        ++pos;
        if (!ReadNumber(text, pos, 2, second, digits)) return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            if (!ReadNumber(text, pos, 3, ms, digits)) return false;
            for (; digits < 3; ++digits) ms *= 10;
        }
    }
    size_t markPos = pos;
    SkipBlanks(text, markPos);
    auto mark = [&](const char* word) {
        return text.size() - markPos >= 2 && std::toupper((unsigned char)text[markPos]) == word[0] &&
               std::toupper((unsigned char)text[markPos + 1]) == 'M';
    };
    if (mark("AM") || mark("PM")) {
        if (hour < 1 || hour > 12) return false;
        const bool pm = std::toupper((unsigned char)text[markPos]) == 'P';
        hour = hour % 12 + (pm ? 12 : 0);
        pos = markPos + 2;
    }
    return TryEncodeTime(hour, minute, second, ms, value);
}

}  // namespace

// Reads a date, a date and a time after blanks, or a time alone, by the regional
// patterns and separators; blanks around the text are allowed.
TDateTime StrToDateTime(const AnsiString& text) {
    size_t pos = 0;
    SkipBlanks(text, pos);
    TDateTime date = 0, time = 0;
    bool ok = false;
    size_t start = pos;
    if (ReadDate(text, pos, date)) {
        ok = true;
        size_t afterDate = pos;
        SkipBlanks(text, pos);
        if (pos > afterDate && pos < text.size()) ok = ReadTime(text, pos, time);
    } else {
        pos = start;
        ok = ReadTime(text, pos, time);
    }
    SkipBlanks(text, pos);
    if (!ok || pos != text.size()) throw EConvertError("'" + text + "' is not a valid date and time");
    return date >= 0 ? date + time : date - time;
}
