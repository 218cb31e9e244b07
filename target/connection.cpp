// The one target connection: connect-on-demand, plain connect, disconnect and the
// working-database setup.  Every statement to SQL Server goes over ADOConnection1.
#include "app/Unit1.h"
#include "sqlnames.h"

// Answers the connection string that names the data-link file beside the program.
static AnsiString DataLinkConnectionString(const TForm1& form) {
    return "FILE NAME=" + form.ProgramFolder() + "mssql.udl";
}

// Opens the target connection unless it is open already; an open connection is used as
// it is and the data-link file is not read again.  Whatever makes the opening fail, the
// operator sees one fixed message and the calling command ends (ECommandAbort).
void TForm1::pripojitnavyzadani() {
    if (ADOConnection1.Connected()) return;
    try {
        ADOConnection1.SetConnectionString(DataLinkConnectionString(*this));
        ADOConnection1.Open();
    } catch (...) {
        MessageBox(Utf8ToAnsi("Nejde se připojit k databázi MSSQL"), Utf8ToAnsi("Chyba."), mtError, mbOK);
        throw ECommandAbort{};
    }
}

// Sets the connection string and connects, unguarded: the hidden connect command lets a
// failure reach the default error report.
void TForm1::pripojit() {
    ADOConnection1.SetConnectionString(DataLinkConnectionString(*this));
    ADOConnection1.Open();
}

// Closes the target connection; an open transaction is rolled back first.
void TForm1::odpojit() {
    ADOConnection1.Close();
}

// Makes the target database current and sets the week start and the day-month-year date
// order that literal-mode dates rely on.  Failures are not caught.
void TForm1::nastavitpracovnidb() {
    ADOCommand1.CommandText = "USE " + DelimitedName(TargetDatabaseName());
    ADOCommand1.Execute();
    ADOCommand1.CommandText = "SET DATEFIRST 1";
    ADOCommand1.Execute();
    ADOCommand1.CommandText = "SET DATEFORMAT dmy";
    ADOCommand1.Execute();
}
