// Console lines: written at once (unbuffered) and kept, so the automation driver can check them.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Console {
  public:
    explicit Console(bool echo = true);
    void print(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    bool echo_;
    std::vector<std::string> lines_;
};

}  // namespace platform
