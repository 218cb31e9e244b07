// The OLE DB data-link file (.udl): UTF-16LE with a byte-order mark, a line "[oledb]",
// a comment line, and one init string of Key=Value pairs separated by ";".
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "../rtl/SysUtils.h"

struct TDataLink {
    // The pairs of the init string in their order; keys compare without regard to case.
    std::vector<std::pair<AnsiString, AnsiString>> Properties;

    AnsiString Get(const AnsiString& key) const;          // "" when absent
    void Set(const AnsiString& key, const AnsiString& value);
    void Remove(const AnsiString& key);
    AnsiString InitString(bool withPassword) const;       // "Provider=...;Data Source=...;..."

    static TDataLink ParseInitString(const AnsiString& initString);
};

// Reads a data-link file (UTF-16LE with BOM; UTF-8 and ANSI accepted too).
// Raises EDatabaseError with a message that never holds the password.
TDataLink ReadDataLinkFile(const AnsiString& path);
// Writes it in the same format, readable by Windows, with permissions 0600.
void WriteDataLinkFile(const AnsiString& path, const TDataLink& link);

// The init string that the bytes of a data-link file hold, exactly as written there
// (decoded to the ANSI code page, outer blanks trimmed).  `name` names the file in the
// messages.  Raises EDatabaseError when the bytes are no data link.
AnsiString ParseDataLinkBytes(const std::string& bytes, const AnsiString& name = "the data-link file");
// Reads a data-link file and gives its init string exactly as written there.
AnsiString ReadDataLinkInitString(const AnsiString& path);
// The init string with its password items left out and everything else byte for byte,
// so that what a connection reports of its settings never shows the password.
AnsiString InitStringWithoutPassword(const AnsiString& initString);

// Maps the data link onto an ODBC connection string for the FreeTDS driver (or the
// ODBC driver the link names).  Raises EDatabaseError for what cannot be mapped.
//   Provider      SQLOLEDB[.n], SQLNCLI*, MSOLEDBSQL*, or MSDASQL with a Driver key or
//                 an ODBC string in "Extended Properties"; anything else is an error
//   Driver        the ODBC driver to use instead of FreeTDS, e.g. {ODBC Driver 18 for SQL Server}
//   Data Source   host, host,port, host\instance, tcp:host,port; "." and "(local)" are
//                 127.0.0.1; (localdb)\name, np: and lpc: cannot be reached and are errors
//   Initial Catalog, User ID, Password, Integrated Security=SSPI (Kerberos: no UID/PWD sent)
//   FreeTDS always gets TDS_Version=7.4 and ClientCharset=UTF-8.
AnsiString OdbcConnectionString(const TDataLink& link);
