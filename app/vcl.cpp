// The boundary between the system's 8-bit text and Qt's strings.
#include "vcl.h"

/* ANSI code page bytes -> QString, through the run time's code page conversion. */
QString ToQString(const AnsiString& text) {
    return QString::fromStdString(AnsiToUtf8(text));
}

/* QString -> ANSI code page bytes; characters the code page lacks become '?'. */
AnsiString FromQString(const QString& text) {
    return Utf8ToAnsi(text.toStdString());
}
