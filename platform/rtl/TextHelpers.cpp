// Small text and file-name helpers of the run-time library.
#include "SysUtils.h"
#include <sys/stat.h>

// Drops leading and trailing characters whose code is 32 or less (blanks and control
// characters); the bytes are compared unsigned, so letters of the code page stay.
AnsiString Trim(const AnsiString& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

// Replaces every occurrence of `from`, left to right and without rescanning what was
// put in; an empty `from` changes nothing.
AnsiString StringReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to) {
    if (from.empty()) return text;
    AnsiString result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t found; (found = text.find(from, start)) != AnsiString::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result += to;
    }
    result.append(text, start, AnsiString::npos);
    return result;
}

// The file-name part of a path: what follows the last "/".
AnsiString ExtractFileName(const AnsiString& path) {
    const size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

// True when the path names a regular file (a folder is not a file).  The path is ANSI
// text like all text inside the system; the file system wants UTF-8.
bool FileExists(const AnsiString& path) {
    if (path.empty()) return false;
    struct stat info {};
    return ::stat(AnsiToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
