// Fuzz harness for the automation script parser and its argument readers: any text parses to
// numbered lines or to one error naming a line, and every reader either gives a value in its
// range or a fault, never a default by accident.
#include <cmath>

#include "platform/automation/arguments.h"
#include "platform/automation/script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void read_arguments(const platform::ScriptLine& line) {
    platform::Args a(line);
    for (size_t i = 0; i < line.args.size() && i < 8; ++i) {
        const auto& word = line.args[i];
        if (auto v = platform::parse_integer(word, -1000, 1000))
            FUZZ_CHECK(*v >= -1000 && *v <= 1000);
        if (auto v = platform::parse_number(word, -1e6, 1e6))
            FUZZ_CHECK(std::isfinite(*v) && *v >= -1e6 && *v <= 1e6);
        if (auto at = platform::parse_at(word)) {
            FUZZ_CHECK(std::isfinite(at->x) && std::isfinite(at->y));
            FUZZ_CHECK(!platform::selector_fault(word));
        }
        platform::parse_yes_no(word);
        const auto n = a.integer(i, 0, 100, "a count");
        FUZZ_CHECK(n >= 0 && n <= 100);
        const float f = a.number(i, -5, 5, "a distance");
        FUZZ_CHECK(std::isfinite(f) && f >= -5 && f <= 5);
        a.yes_no(i);
        a.selector(i);
    }
    // A reader past the last word faults and names the command.
    a.integer(line.args.size(), 1, 2, "a number");
    FUZZ_CHECK(!a.ok() && !a.status().error().empty());
    if (const auto json = platform::parse_json(line.rest); !json) FUZZ_CHECK(!json.error().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto lines = platform::parse_script(text);
    if (!lines) {
        const std::string& error = lines.error();
        // "LINE: why", with a line the text has.
        const auto colon = error.find(':');
        FUZZ_CHECK(colon != std::string::npos && colon > 0);
        const long number = std::stol(error.substr(0, colon));
        FUZZ_CHECK(number >= 1 &&
                   number <= static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1);
        return 0;
    }
    int previous = 0;
    for (const auto& line : *lines) {
        FUZZ_CHECK(line.number > previous);
        previous = line.number;
        FUZZ_CHECK(!line.command.empty());
        FUZZ_CHECK(line.command.find_first_of(" \t\n") == std::string::npos);
        auto words = platform::split_words(line.rest);
        FUZZ_CHECK(words && *words == line.args);
        read_arguments(line);
    }
    return 0;
}
