// The catalogue probes: does a database, a table, a column exist.  They catch nothing,
// and each leaves its result open in adoquery1pom until the next statement replaces it.
#include "app/Unit1.h"
#include "sqlnames.h"

// Answers whether a database of exactly this name exists: the server's names are
// compared byte for byte, so a name differing only in letter case counts as absent.
bool TForm1::databazeexistuje(const AnsiString& name) {
    adoquery1pom.SQL.Clear();
    adoquery1pom.SQL.Add("SELECT name FROM sys.databases");
    adoquery1pom.Open();
    adoquery1pom.First();
    const int rows = adoquery1pom.RecordCount();
    for (int i = 0; i < rows; ++i) {
        if (adoquery1pom.Fields(0).AsString() == name) return true;
        adoquery1pom.Next();
    }
    return false;
}

// Answers whether the current database has a table of this name, compared under the
// server's collation.
bool TForm1::tabulkaexistuje(const AnsiString& name) {
    adoquery1pom.SQL.Clear();
    adoquery1pom.SQL.Add("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = " + StringLiteral(name));
    adoquery1pom.Open();
    return adoquery1pom.RecordCount() > 0;
}

// Answers whether the table has a column of this name, compared byte for byte.  Every
// column is compared; there is no early stop.
bool TForm1::poleexistuje(const AnsiString& field, const AnsiString& table) {
    adoquery1pom.SQL.Clear();
    adoquery1pom.SQL.Add("SELECT * FROM " + DelimitedName(table));
    adoquery1pom.Open();
    adoquery1pom.First();
    bool found = false;
    const int columns = adoquery1pom.FieldCount();
    for (int i = 0; i < columns; ++i)
        if (adoquery1pom.Fields(i).FieldName() == field) found = true;
    return found;
}
