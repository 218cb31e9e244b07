// The window's small commands: choosing the source file, editing the connection
// settings, and the hidden connect-and-check.  Also the program folder.
#include "Unit1.h"

#include <climits>
#include <unistd.h>
#include "DataLinkDialog.h"

/* The folder of the running executable, ending in '/': the data-link file, the schema
   script and the filter file are looked for there and nowhere else. */
AnsiString TForm1::ProgramFolder() const {
    if (!ProgramFolderOverride.empty()) return ProgramFolderOverride;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string exe(path, n);
    return Utf8ToAnsi(exe.substr(0, exe.rfind('/') + 1));
}

/* Choose the source file.  On confirm the path becomes Label1's caption and the source
   component's database; cancel changes nothing. */
void TForm1::vybratsqlitedbbClick() {
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    QStringList files = OpenDialog1->selectedFiles();
    if (files.isEmpty()) return;
    AnsiString path = FromQString(files.first());
    Label1->SetCaption(path);
    ASQLite3DB1.Database = path;
}

/* Open the connection settings for editing.  This system has no data-link editor of its
   own, so the window brings one; like the original command it neither waits for nor
   reports anything when the file is missing.  The settings take effect the next time
   the target connection opens. */
void TForm1::nastavitsqlbClick() {
    AnsiString path = ProgramFolder() + "mssql.udl";
    if (!FileExists(path)) return;
    TDataLinkDialog dialog(path, this);
    dialog.exec();
}

/* The hidden connect-and-check: a plain connect, then the working-database setup when
   the target database exists, otherwise the message and a disconnect. */
void TForm1::mssqlpripojitbClick() {
    pripojit();
    if (databazeexistuje(TargetDatabaseName())) {
        nastavitpracovnidb();
    } else {
        MessageBox(Utf8ToAnsi("Databáze na serveru neexistuje."), "Chyba.", mtError, mbOK);
        if (ADOConnection1.Connected()) odpojit();
    }
}
