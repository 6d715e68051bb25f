// Console lines: written at once (unbuffered) and kept for the automation driver's checks, the
// latest few thousand only, so that a long run does not pile them up. Lines are numbered from 0 in
// the order printed, so a check can say which it has seen even after older ones are let go. A line
// longer than any trace needs (a label or a stored flag of megabytes) is cut at a character's edge.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace platform {

class Console {
  public:
    // Far more than a script's checks ever look back over.
    static constexpr size_t kKept = 4096;
    // Bytes of one line, before the cut and its closing "…".
    static constexpr size_t kLongestLine = 8192;

    explicit Console(bool echo = true, size_t kept = kKept);
    void print(const std::string& line);

    // The lines still kept, oldest first: the last `kept` printed.
    const std::deque<std::string>& lines() const { return lines_; }
    // How many lines were printed in all; line number n is lines()[n - first_kept()].
    uint64_t printed() const { return printed_; }
    uint64_t first_kept() const { return printed_ - lines_.size(); }

  private:
    bool echo_;
    size_t kept_;
    uint64_t printed_ = 0;
    std::deque<std::string> lines_;
};

}  // namespace platform
