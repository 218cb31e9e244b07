// The empty-database command: create the target database when it is missing, or empty
// its five tables after the operator agrees.
#include "app/Unit1.h"
#include "sqlnames.h"

// Handler of "pouze vytvořit prázdnou databázi".  Only connecting and the missing schema
// script are guarded; a failing probe, USE or truncation goes to the default error
// report and leaves the transaction open with the truncations so far uncommitted.
void TForm1::prazdnadbbClick() {
    pripojitnavyzadani();
    const AnsiString name = TargetDatabaseName();
    if (!databazeexistuje(name)) {
        if (vytvordb(TargetDatabaseName()))
            MessageBox(Utf8ToAnsi("Databáze vytvořena."), Utf8ToAnsi("Informace."), mtInformation, mbOK);
        else
            MessageBox(Utf8ToAnsi("Databázi se nepodařilo vytvořit. Zkontrolujte připojení k serveru, "
                                  "případně zkuste zvolit jiný název databáze."),
                       Utf8ToAnsi("Chyba."), mtError, mbOK);
        return;
    }
    if (MessageBox(Utf8ToAnsi("Databáze na serveru už existuje, chcete vymazat její obsah?"), "Dotaz",
                   mtWarning, mbYesNo) != mrYes)
        return;
    ADOCommand1.CommandText = "USE " + DelimitedName(TargetDatabaseName());
    ADOCommand1.Execute();
    ADOConnection1.BeginTrans();
    // The order differs from the copy order: opravy is emptied before users.
    static const char* const tables[] = {"material", "prematerial", "zakaznici", "opravy", "users"};
    for (const char* table : tables) {
        adoquery1pom.SQL.Clear();
        adoquery1pom.SQL.Add(AnsiString("truncate table ") + table);
        adoquery1pom.ExecSQL();
    }
    ADOConnection1.CommitTrans();
}
