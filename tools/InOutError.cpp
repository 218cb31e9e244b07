// Mapping system error numbers onto the file error codes and texts (InOutError.h).
#include "InOutError.h"
#include <cerrno>

// Answers the code of a mapped error number, or -1.
static int MappedCode(int systemError) {
    switch (systemError) {
    case ENOENT: return 2;
    case ENAMETOOLONG: case EINVAL: case ENOTDIR: case ELOOP: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: return 5;
    case ENOSPC: case EDQUOT: return 101;
    case EBUSY: case ETXTBSY: case EWOULDBLOCK: return 32;
    default: return -1;
    }
}

bool InOutErrorMapped(int systemError) { return MappedCode(systemError) >= 0; }

int InOutErrorCode(int systemError) {
    const int code = MappedCode(systemError);
    return code >= 0 ? code : systemError;
}

AnsiString InOutErrorText(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

EInOutError InOutErrorFromErrno(int systemError) {
    if (!InOutErrorMapped(systemError))
        return EInOutError("I/O error " + std::to_string(systemError), systemError);
    const int code = InOutErrorCode(systemError);
    return EInOutError(InOutErrorText(code), code);
}
