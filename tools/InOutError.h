// File errors as the operator sees them: "EInOutError" with a code in the numbering of
// the system the program was first written for, and its text.
#pragma once
#include "platform/rtl/SysUtils.h"

// Answers the code for a system error number: not found 2, bad name 3, too many open
// files 4, access denied 5, disk full 101, sharing violation (busy or locked) 32; any
// other keeps its own number.
int InOutErrorCode(int systemError);
// Answers whether the system error number has a code of its own in the table above.
bool InOutErrorMapped(int systemError);
// Answers the text of a code: "File not found", ..., or "I/O error <code>".
AnsiString InOutErrorText(int code);
// Answers the error to raise for a failed file operation.  An error number without a
// code of its own is shown as "I/O error <number>", even where the number happens to
// equal one of the codes (EIO is 5 here, which is not "File access denied").
EInOutError InOutErrorFromErrno(int systemError);
