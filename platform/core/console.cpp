#include "platform/core/console.h"

#include <cstdio>

namespace platform {

Console::Console(bool echo) : echo_(echo) {
    if (echo_) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void Console::print(const std::string& line) {
    lines_.push_back(line);
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace platform
