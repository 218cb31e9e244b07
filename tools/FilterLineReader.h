// Reading the lines of the old program's filter file, byte for byte:
//  - a line ends at LF or at CR LF; the line end is not part of the line;
//  - a CR not followed by LF is dropped and the line goes on after it;
//  - the input ends where the next line would begin with Ctrl+Z (code 26); that byte and
//    everything after it are ignored, so a file that begins with it counts as empty;
//  - a Ctrl+Z inside a line is an ordinary byte of that line;
//  - lines have no length limit.
// It reads either from an open file, in chunks, or from a buffer that holds the whole
// input (the fuzz target uses the latter).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

class TFilterLineReader {
public:
    explicit TFilterLineReader(FILE* file) : FFile(file) {}
    TFilterLineReader(const char* data, size_t size) : FPos(data), FEnd(data + size) {}

    // Reads the next line into `line` (replacing its content).  At the end of the input
    // it gives the empty line, as a text file's line read does.  Answers false after a
    // read error; Error() then holds the system's error number.
    bool ReadLine(std::string& line);
    // Answers whether the input has ended (nothing more, or a Ctrl+Z where the next line
    // would begin).  A read error also ends it; check Error().
    bool AtEnd();
    int Error() const { return FError; }

private:
    bool Fill();
    FILE* FFile = nullptr;
    const char* FPos = nullptr;
    const char* FEnd = nullptr;
    int FError = 0;
    char FBuffer[1 << 16];
};

// Replaces every occurrence of "vyrizenidodnu" in `line` by "predatumzhotoveni", left
// to right over non-overlapping occurrences; the inserted text is not searched again.
// Answers whether anything was replaced.  `scratch` is reused between lines.
bool ConvertFilterLine(std::string& line, std::string& scratch);
