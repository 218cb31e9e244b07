// Placeholders for the commands and target methods that live in target/, migration/ and
// tools/.  They are weak: the real definitions replace them wherever they are built, and
// until then the window still links and reports that the command is not there yet.
#include "Unit1.h"

#define PENDING __attribute__((weak))

/* Raised by every placeholder: shown as the default error report. */
[[noreturn]] static void NotBuilt(const char* what) {
    throw Exception(AnsiString(what) + " is not built into this program yet");
}

PENDING void TForm1::importovatbClick() { NotBuilt("importovatbClick"); }
PENDING void TForm1::prazdnadbbClick() { NotBuilt("prazdnadbbClick"); }
PENDING void TForm1::filtrybClick() { NotBuilt("filtrybClick"); }
PENDING void TForm1::testbClick() { NotBuilt("testbClick"); }
PENDING void TForm1::pripojitnavyzadani() { NotBuilt("pripojitnavyzadani"); }
PENDING void TForm1::pripojit() { NotBuilt("pripojit"); }
PENDING void TForm1::odpojit() { ADOConnection1.Close(); }
PENDING void TForm1::nastavitpracovnidb() { NotBuilt("nastavitpracovnidb"); }
PENDING bool TForm1::databazeexistuje(const AnsiString&) { NotBuilt("databazeexistuje"); }
PENDING bool TForm1::tabulkaexistuje(const AnsiString&) { NotBuilt("tabulkaexistuje"); }
PENDING bool TForm1::poleexistuje(const AnsiString&, const AnsiString&) { NotBuilt("poleexistuje"); }
PENDING bool TForm1::vytvordb(const AnsiString&) { NotBuilt("vytvordb"); }
PENDING void TForm1::importtabulky(const TTableMapping&) { NotBuilt("importtabulky"); }
