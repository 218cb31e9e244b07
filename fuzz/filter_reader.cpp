// Fuzz target: the filter file's line reader and the replacement on any bytes.  Checks
// that no line holds a line end, that reading never yields more bytes than it was given,
// and that the chunked file reading and the whole-buffer reading agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "tools/FilterLineReader.h"

// Reads every line as the conversion does: one line always, the end test after it.
static std::vector<std::string> ReadAll(TFilterLineReader& reader) {
    std::vector<std::string> lines;
    std::string line, scratch;
    do {
        if (!reader.ReadLine(line)) std::abort();
        lines.push_back(line);
        ConvertFilterLine(line, scratch);
        if (line.find("vyrizenidodnu") != std::string::npos) std::abort();
    } while (!reader.AtEnd());
    return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFilterLineReader buffered(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = ReadAll(buffered);
    size_t total = 0;
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos) std::abort();
        total += line.size();
    }
    if (total > size) std::abort();

    if (FILE* f = std::tmpfile()) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::rewind(f);
        TFilterLineReader streamed(f);
        if (ReadAll(streamed) != lines) std::abort();
        std::fclose(f);
    }
    return 0;
}
