// The import run: check and open the source file, connect, drop and recreate the target
// database, prepare it, and copy the five tables in their fixed order.
#include "app/Unit1.h"
#include "TableMapping.h"
#include "target/sqlnames.h"

// Handler of "importovat".  Steps 1, 2, 3 and 5 report their own failure and end the
// run; every other failure escapes to the default error report, and the run cleans
// nothing up (the next run's reconnect rolls back what a failed table left open).
void TForm1::importovatbClick() {
    ImportSummary.clear();
    FirstRowInserted = {};
    const AnsiString chyba = Utf8ToAnsi("Chyba.");

    // 1. The source file must exist.
    if (!FileExists(SourcePath())) {
        MessageBox(Utf8ToAnsi("Zdrojová databáze sqlite nenalezena"), chyba, mtError, mbOK);
        return;
    }

    // 2. Open the source, also when it is still open from an earlier run.
    try {
        ASQLite3DB1.Database = SourcePath();
        ASQLite3DB1.Open();
    } catch (...) {
        MessageBox(Utf8ToAnsi("Nejde se připojit k databázi sqlite") + ExtractFileName(SourcePath()), chyba,
                   mtError, mbOK);
        return;
    }

    // 3. The target server.
    pripojitnavyzadani();

    // 4. Drop an existing target database, from master on a fresh connection, so that a
    //    transaction an earlier command left open is rolled back first.
    if (databazeexistuje(TargetDatabaseName())) {
        odpojit();
        ADOConnection1.Open();
        ADOConnection1.Execute("USE master");
        ADOConnection1.Execute("DROP DATABASE " + DelimitedName(TargetDatabaseName()));
    }

    // 5. Create it anew from the schema script.
    if (!vytvordb(TargetDatabaseName())) {
        MessageBox(Utf8ToAnsi("Databáze ") + TargetDatabaseName() +
                       Utf8ToAnsi(" na serveru neexistuje a nepovedlo se ji vytvořit automaticky."),
                   chyba, mtError, mbOK);
        return;
    }

    // 6. Current database and date settings for the copies.
    nastavitpracovnidb();

    // 7, 8. The copies, each committed before the next begins.
    ErrorLogClear();
    importtabulky(MaterialMapping());
    importtabulky(PrematerialMapping());
    importtabulky(ZakazniciMapping());
    importtabulky(UsersMapping());
    importtabulky(OpravyMapping());

    // 9. Finish.
    StatusText("");
    if (ADOConnection1.Connected()) ADOConnection1.Close();
}
