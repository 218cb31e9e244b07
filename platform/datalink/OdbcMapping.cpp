// Mapping a data link's OLE DB settings onto an ODBC connection string: the provider
// chooses the driver, "Data Source" becomes the server and port, and the login and the
// initial database carry over.  FreeTDS is the driver unless the link names another.
#include "DataLink.h"
#include "InitStringItems.h"

#include <cctype>
#include <initializer_list>

static AnsiString Lower(AnsiString s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

static bool StartsWithNoCase(const AnsiString& s, const AnsiString& prefix) {
    return s.size() >= prefix.size() && SameKey(s.substr(0, prefix.size()), prefix);
}

// An ODBC value, in braces (with "}" doubled) when it holds a character that would end
// or confuse the item, so a password with ";" or "}" stays one value.
static AnsiString OdbcValue(const AnsiString& value) {
    bool needs = value.find_first_of(";{}=") != AnsiString::npos ||
                 (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needs) return value;
    return "{" + StringReplaceAll(value, "}", "}}") + "}";
}

// A driver name as ODBC wants it: in braces.
static AnsiString DriverValue(const AnsiString& name) {
    AnsiString n = Trim(name);
    if (n.size() >= 2 && n.front() == '{' && n.back() == '}') n = n.substr(1, n.size() - 2);
    return "{" + n + "}";
}

static bool IsFreeTds(const AnsiString& driver) { return Lower(driver).find("freetds") != AnsiString::npos; }

// The first of several names a setting goes by (SQL Server's providers take "Server" and
// "Address" for "Data Source", "UID" and "PWD" for the login).
static AnsiString FirstOf(const TDataLink& link, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        AnsiString v = link.Get(key);
        if (!v.empty()) return v;
    }
    return "";
}

static bool IsTrue(const AnsiString& v) {
    AnsiString l = Lower(Trim(v));
    return l == "true" || l == "yes" || l == "sspi" || l == "1";
}

// Where "Data Source" points: host and either a port or an instance name.
struct ServerAddress {
    AnsiString Host;
    AnsiString Port;       // digits, or empty
    AnsiString Instance;   // empty when a port is given or none is named
};

// Reads the forms host, host,port, host\instance, host\instance,port and tcp:host,port;
// "." and "(local)" (alone or before an instance) are this machine.  Named pipes, shared
// memory and LocalDB cannot be reached from here and raise a clear error.
static ServerAddress ParseDataSource(const AnsiString& dataSource) {
    AnsiString ds = Trim(dataSource);
    if (StartsWithNoCase(ds, "(localdb)"))
        throw EDatabaseError("The data source " + ds + " is a SQL Server Express LocalDB instance, which runs only on "
                             "Windows and cannot be reached over the network; name a SQL Server as host,port instead");
    if (StartsWithNoCase(ds, "np:") || StartsWithNoCase(ds, "lpc:") || StartsWithNoCase(ds, "admin:"))
        throw EDatabaseError("The data source " + ds + " asks for named pipes, shared memory or the admin connection; "
                             "only TCP is available here (write host,port or tcp:host,port)");
    if (StartsWithNoCase(ds, "tcp:")) ds = Trim(ds.substr(4));
    ServerAddress a;
    size_t comma = ds.find(',');
    if (comma != AnsiString::npos) {
        a.Port = Trim(ds.substr(comma + 1));
        ds = Trim(ds.substr(0, comma));
        bool digits = !a.Port.empty() && a.Port.size() <= 5 &&
                      a.Port.find_first_not_of("0123456789") == AnsiString::npos;
        if (!digits || std::stoi(a.Port) < 1 || std::stoi(a.Port) > 65535)
            throw EDatabaseError("The port in the data source (" + a.Port + ") is not a number from 1 to 65535");
    }
    size_t slash = ds.find('\\');
    if (slash != AnsiString::npos) {
        if (a.Port.empty()) a.Instance = Trim(ds.substr(slash + 1));
        ds = Trim(ds.substr(0, slash));
    }
    a.Host = ds;
    AnsiString lower = Lower(a.Host);
    if (lower.empty() || lower == "." || lower == "(local)") a.Host = "127.0.0.1";
    return a;
}

// The server items for the driver: FreeTDS takes SERVER and PORT (or host\instance,
// found through the SQL Server Browser); other drivers take SQL Server's own form.
static AnsiString ServerItems(const ServerAddress& a, bool freeTds) {
    if (freeTds) {
        AnsiString s = "SERVER=" + OdbcValue(a.Instance.empty() ? a.Host : a.Host + "\\" + a.Instance);
        if (!a.Port.empty()) s += ";PORT=" + a.Port;
        return s;
    }
    if (!a.Port.empty()) return "SERVER=" + OdbcValue("tcp:" + a.Host + "," + a.Port);
    return "SERVER=" + OdbcValue(a.Instance.empty() ? a.Host : a.Host + "\\" + a.Instance);
}

// The login items: a trusted login (Kerberos for both FreeTDS and Microsoft's driver on
// this system) or the user and password of the link.
static AnsiString LoginItems(const TDataLink& link) {
    if (IsTrue(link.Get("Integrated Security")) || IsTrue(link.Get("Trusted_Connection")))
        return ";Trusted_Connection=Yes";
    AnsiString s;
    AnsiString user = FirstOf(link, {"User ID", "UID"});
    if (!user.empty()) s += ";UID=" + OdbcValue(user);
    AnsiString password = FirstOf(link, {"Password", "PWD"});
    if (!password.empty()) s += ";PWD=" + OdbcValue(password);
    return s;
}

// The settings every FreeTDS connection of this system needs: TDS 7.4 and UTF-8 between
// the driver and this process, so nothing is lost before the code-page conversion.
static const char* kFreeTdsItems = ";TDS_Version=7.4;ClientCharset=UTF-8";

// The encryption choices of the link, for drivers that know them.
static AnsiString EncryptionItems(const TDataLink& link, bool freeTds) {
    AnsiString s;
    if (IsTrue(link.Get("Use Encryption for Data")) || IsTrue(link.Get("Encrypt")))
        s += freeTds ? ";Encryption=require" : ";Encrypt=yes";
    if (!freeTds && IsTrue(link.Get("Trust Server Certificate"))) s += ";TrustServerCertificate=yes";
    return s;
}

static AnsiString SqlServerString(const TDataLink& link, const AnsiString& driver) {
    bool freeTds = IsFreeTds(driver);
    AnsiString s = "DRIVER=" + DriverValue(driver) + ";" + ServerItems(ParseDataSource(FirstOf(link, {"Data Source", "Server", "Address", "Addr", "Network Address"})), freeTds);
    AnsiString database = FirstOf(link, {"Initial Catalog", "Database"});
    if (!database.empty()) s += ";DATABASE=" + OdbcValue(database);
    s += LoginItems(link);
    s += EncryptionItems(link, freeTds);
    if (freeTds) s += kFreeTdsItems;
    return s;
}

// MSDASQL, the OLE DB bridge to ODBC: its "Extended Properties" are already an ODBC
// string; the link's login and database are added where that string lacks them.
static AnsiString OdbcBridgeString(const TDataLink& link) {
    AnsiString extended = link.Get("Extended Properties");
    auto items = SplitOdbcString(extended);
    auto has = [&](const char* key) {
        for (const auto& i : items)
            if (SameKey(i.Key, key)) return true;
        return false;
    };
    if (!has("DRIVER") && !has("DSN")) {
        AnsiString driver = link.Get("Driver");
        if (driver.empty())
            throw EDatabaseError("The data link names the provider MSDASQL but no ODBC driver; add Driver=<driver name>");
        return SqlServerString(link, driver);
    }
    AnsiString s = Trim(extended);
    while (!s.empty() && s.back() == ';') s.pop_back();
    if (!has("DATABASE") && !link.Get("Initial Catalog").empty()) s += ";DATABASE=" + OdbcValue(link.Get("Initial Catalog"));
    if (!has("UID") && !has("PWD") && !has("Trusted_Connection")) s += LoginItems(link);
    AnsiString driver;
    for (const auto& i : items)
        if (SameKey(i.Key, "DRIVER")) driver = i.Value;
    if (IsFreeTds(driver)) {
        if (!has("TDS_Version")) s += ";TDS_Version=7.4";
        if (!has("ClientCharset")) s += ";ClientCharset=UTF-8";
    }
    return s;
}

AnsiString OdbcConnectionString(const TDataLink& link) {
    AnsiString provider = Trim(link.Get("Provider"));
    AnsiString family = Lower(provider.substr(0, provider.find('.')));
    if (family == "msdasql") return OdbcBridgeString(link);
    if (family == "sqloledb" || family.rfind("sqlncli", 0) == 0 || family.rfind("msoledbsql", 0) == 0) {
        AnsiString driver = link.Get("Driver");
        return SqlServerString(link, driver.empty() ? AnsiString("FreeTDS") : driver);
    }
    if (provider.empty())
        throw EDatabaseError("The data link names no provider; use Provider=SQLOLEDB.1 (or SQLNCLI11, MSOLEDBSQL, "
                             "or MSDASQL with an ODBC driver)");
    throw EDatabaseError("The data link names the provider " + provider + ", which this program cannot use; use "
                         "SQLOLEDB.1, SQLNCLI11, MSOLEDBSQL, or MSDASQL with an ODBC driver");
}
