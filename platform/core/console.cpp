#include "platform/core/console.h"

#include <algorithm>
#include <cstdio>

namespace platform {

Console::Console(bool echo, size_t kept) : echo_(echo), kept_(std::max<size_t>(kept, 1)) {
    if (echo_) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

namespace {

// The line as kept and shown: whole when it is short enough, else cut before a character that
// would not fit (never inside one) and marked as cut.
std::string bounded(const std::string& line) {
    if (line.size() <= Console::kLongestLine) return line;
    size_t cut = Console::kLongestLine;
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return line.substr(0, cut) + "\u2026";
}

}  // namespace

void Console::print(const std::string& text) {
    const std::string line = bounded(text);
    lines_.push_back(line);
    ++printed_;
    if (lines_.size() > kept_) lines_.pop_front();
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace platform
