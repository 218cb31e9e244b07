// The source date rule: how a date that a version-2 file stores as text becomes a
// TDateTime, for each of the three date column kinds.  Pure functions of the stored
// bytes and the regional separators, so they can be tested and fuzzed on their own.
#pragma once
#include <string_view>
#include "../rtl/SysUtils.h"

// A date-time (or timestamp) column: read by character position, year 1-4, month 6-7,
// day 9-10, then hour 12-13 and minute 15-16 when longer than 10 characters, second
// 18-19 when longer than 16, milliseconds 21-23 when longer than 19.  What cannot be
// read, or is shorter than 10 characters, is the zero date-time.
TDateTime SourceDateTimeValue(std::string_view stored);

// A date column: blanks around the text are ignored and a blank text is 1 January 1900;
// otherwise the first of y<dateSeparator>m<dateSeparator>d, dd-mm-yyyy and yyyy-mm-dd
// that reads the whole text as a valid date.  False when none does.
bool TrySourceDateValue(std::string_view stored, char dateSeparator, TDateTime& value);

// A time column: everything up to and including the first blank and everything from
// the first "." on are dropped, the rest is read as hours, minutes and optional seconds
// split by the time separator; what cannot be read is midnight.
TDateTime SourceTimeValue(std::string_view stored, char timeSeparator);
