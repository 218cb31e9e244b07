// The literal renderings: how literal mode writes a source value as one line of a row
// statement, and the text helpers they rest on.  Pure text work on 8-bit text, so that
// every rule can be checked on its own.
#pragma once
#include "platform/rtl/SysUtils.h"

// Trims characters of code 32 or less from both ends, then removes every double quote,
// then every single quote, wherever they stand.  Nothing else changes.
AnsiString uv(const AnsiString& text);

// Each of these appends one statement line to `line` (which it does not clear), so that
// the table copy can reuse one buffer for every value of every row.
void AppendPlainNumber(AnsiString& line, const AnsiString& numberText);
void AppendDecimalNumber(AnsiString& line, const AnsiString& numberText);
void AppendQuotedText(AnsiString& line, const AnsiString& textForm);
void AppendClosingQuotedText(AnsiString& line, const AnsiString& textForm);
void AppendFlagDigit(AnsiString& line, int flag);

// The pico flag rule: 0 for a text that is empty or exactly "0" once trimmed of
// characters of code 32 or less, 1 for anything else.
int PicoFlag(const AnsiString& textForm);

// The load test's quoted copy: the text untrimmed with every single quote doubled,
// between single quotes, ended by "'," or, for the closing value, "');".
void AppendQuotedCopy(AnsiString& line, const AnsiString& text, bool closing);

// Hides the value that a server's truncation message quotes for `column` ("... column
// 'heslo'. Truncated value: '...'."), so that a password never reaches the error log
// through the message either.  Other messages stay as they are.
void MaskTruncatedValue(AnsiString& message, const AnsiString& column);
