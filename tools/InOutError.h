// File errors as the operator sees them: "EInOutError" with a code in the numbering of
// the system the program was first written for, and its text.
#pragma once
#include "platform/rtl/SysUtils.h"

// Answers the code for a system error number: not found 2, bad name 3, too many open
// files 4, access denied 5, disk full 101, sharing violation (busy or locked) 32; any
// other keeps its own number.
int InOutErrorCode(int systemError);
// Answers the text of a code: "File not found", ..., or "I/O error <code>".
AnsiString InOutErrorText(int code);
// Answers the error to raise for a failed file operation.
EInOutError InOutErrorFromErrno(int systemError);
