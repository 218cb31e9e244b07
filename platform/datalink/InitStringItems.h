// The items of an OLE DB init string and of an ODBC connection string, with where each
// item stands in the text, for the data-link layer's own use.
#pragma once
#include <cstddef>
#include <vector>
#include "../rtl/SysUtils.h"

struct InitItem {
    AnsiString Key;     // trimmed, "==" read as "="
    AnsiString Value;   // unquoted
    size_t Begin = 0;   // the item's first byte in the text
    size_t End = 0;     // one past its last byte (before the ";" that ends it)
};

// Splits "Key=Value;Key='Va;lue';..." by the OLE DB rules.  Raises EDatabaseError naming
// only the item's position when the text is malformed, so no value leaks into a message.
std::vector<InitItem> SplitInitString(const AnsiString& text);
// Splits an ODBC connection string "KEY=value;KEY={va;lue}" (values in braces, "}}" for "}").
std::vector<InitItem> SplitOdbcString(const AnsiString& text);
// Keys compare without regard to ASCII letter case.
bool SameKey(const AnsiString& a, const AnsiString& b);
// A key that carries a password in an init string or an ODBC string.
bool IsPasswordKey(const AnsiString& key);
