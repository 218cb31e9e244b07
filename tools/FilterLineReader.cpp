// The filter file's line reader and the one conversion of its lines (FilterLineReader.h).
#include "FilterLineReader.h"
#include <cerrno>
#include <cstring>

// Refills the buffer from the file; answers false at the end of the file or on an error.
bool TFilterLineReader::Fill() {
    if (!FFile || FError) return false;
    size_t n = std::fread(FBuffer, 1, sizeof FBuffer, FFile);
    if (n == 0) {
        if (std::ferror(FFile)) FError = errno ? errno : EIO;
        return false;
    }
    FPos = FBuffer;
    FEnd = FBuffer + n;
    return true;
}

bool TFilterLineReader::AtEnd() {
    if (FPos == FEnd && !Fill()) return true;
    return *FPos == 26;
}

bool TFilterLineReader::ReadLine(std::string& line) {
    line.clear();
    if (AtEnd()) return FError == 0;
    for (;;) {
        if (FPos == FEnd && !Fill()) return FError == 0;
        // Copy the run of ordinary bytes in one go.
        const char* stop = FPos;
        while (stop < FEnd && *stop != '\n' && *stop != '\r') ++stop;
        line.append(FPos, stop);
        FPos = stop;
        if (FPos == FEnd) continue;
        if (*FPos++ == '\n') return true;
        // A CR: the line ends only when LF follows; a lone CR is dropped.
        if (FPos == FEnd && !Fill()) return FError == 0;
        if (*FPos == '\n') {
            ++FPos;
            return true;
        }
    }
}

bool ConvertFilterLine(std::string& line, std::string& scratch) {
    static const char from[] = "vyrizenidodnu";
    static const char to[] = "predatumzhotoveni";
    const size_t fromLength = sizeof from - 1;
    size_t hit = line.find(from);
    if (hit == std::string::npos) return false;
    scratch.clear();
    size_t start = 0;
    while (hit != std::string::npos) {
        scratch.append(line, start, hit - start);
        scratch += to;
        start = hit + fromLength;
        hit = line.find(from, start);
    }
    scratch.append(line, start, std::string::npos);
    line.swap(scratch);
    return true;
}
