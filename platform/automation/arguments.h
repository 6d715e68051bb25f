// Checked reading of a script line's arguments: numbers finite and in range, yes/no words,
// well-formed selectors, bounded JSON. A malformed argument fails the line; nothing is read as a
// default by accident.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/core/utf8.h"

#include "platform/automation/script.h"

namespace platform {

// The deepest nesting a JSON argument may have; deeper ones are refused before they are parsed.
constexpr int kMaxJsonDepth = 64;

std::optional<int64_t> parse_integer(std::string_view word, int64_t lo, int64_t hi);
// A finite decimal number within [lo, hi]; "nan", "inf" and trailing text are refused.
std::optional<double> parse_number(std::string_view word, double lo, double hi);
std::optional<bool> parse_yes_no(std::string_view word);
// Why a selector is malformed, or nothing when it is well formed.
std::optional<std::string> selector_fault(std::string_view selector);
// The point of an at=X,Y selector, when it is one.
struct Point {
    float x, y;
};
std::optional<Point> parse_at(std::string_view selector);
// JSON text parsed when it is well formed and at most kMaxJsonDepth deep; otherwise refused,
// saying why.
Result<nlohmann::json> parse_json(std::string_view text);

// Reads a line's arguments one by one, keeping the first fault: a command reads what it needs,
// then returns status() unless all was ok().
//     Args a(line);
//     int64_t ms = a.integer(0, 0, kMaxWaitMs, "a time in ms");
//     if (!a.ok()) return a.status();
class Args {
  public:
    explicit Args(const ScriptLine& line) : line_(line) {}
    int64_t integer(size_t i, int64_t lo, int64_t hi, const std::string& what);
    float number(size_t i, double lo, double hi, const std::string& what);
    bool yes_no(size_t i);
    const std::string& selector(size_t i);
    const std::string& word(size_t i) const;
    // Whether every argument read so far was well formed; else the first one's fault.
    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }

  private:
    void fail(size_t i, const std::string& what);
    const ScriptLine& line_;
    Status status_;
};

}  // namespace platform
