// Paths inside the system are 8-bit text in the ANSI code page; the file system here
// takes UTF-8.  This is the one place where a path crosses over.
#pragma once
#include <string>
#include "platform/rtl/SysUtils.h"

// Answers the path as the operating system's calls take it.
inline std::string OsPath(const AnsiString& path) { return AnsiToUtf8(path); }
