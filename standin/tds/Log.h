// One line to the server's standard error, whole even when threads write at once.
#pragma once
#include <string>

namespace standin::tds {
void Log(const std::string& line);
}
