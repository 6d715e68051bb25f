#include "platform/core/console.h"

#include <algorithm>
#include <cstdio>

namespace platform {

Console::Console(bool echo, size_t kept) : echo_(echo), kept_(std::max<size_t>(kept, 1)) {
    if (echo_) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void Console::print(const std::string& line) {
    lines_.push_back(line);
    ++printed_;
    if (lines_.size() > kept_) lines_.pop_front();
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace platform
