#include "Log.h"

#include <cstdio>
#include <mutex>

namespace standin::tds {

/* Writes one line under a lock so lines of different connections never mix. */
void Log(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    fprintf(stderr, "mssql-standin: %s\n", line.c_str());
    fflush(stderr);
}

}  // namespace standin::tds
