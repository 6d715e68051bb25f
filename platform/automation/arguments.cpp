/*
 * Reads script words strictly, giving a value or nothing, and turns what is refused into an error
 * that says what was wanted and what was found. The free functions keep no state and build on each
 * other: a selector check uses the point, integer and id checks. The Args methods apply them to an
 * argument by index and send faults through fail(), which keeps the first. After a fault they
 * still return some value, so a command must check ok() before acting on what it read.
 */
#include "platform/automation/arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/json_bounds.h"

namespace platform {

std::optional<int64_t> parse_integer(std::string_view word, int64_t lo, int64_t hi) {
    int64_t v = 0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    // from_chars takes a leading minus but no plus, so a plus is stepped over here: "+5" reads as
    // 5.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    // ptr short of end means trailing text, as in "12ms"; a number too big for int64_t shows up in
    // ec.
    if (word.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> parse_number(std::string_view word, double lo, double hi) {
    // Plain decimal notation only: digits, one point, a sign, an exponent.
    if (word.empty() || word.size() > 64) return std::nullopt;
    // strtod alone would also take "inf", "nan", "0x10" and leading spaces; none of them gets past
    // this filter.
    for (char c : word)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return std::nullopt;
    // A string_view need not end in a null character, which strtod relies on to stop.
    std::string copy(word);
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    // The filter lets through words that are no single number: "1-2" stops strtod after the 1.
    // "1e999" becomes infinity and is refused as not finite.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<bool> parse_yes_no(std::string_view word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

std::optional<Point> parse_at(std::string_view selector) {
    if (selector.substr(0, 3) != "at=") return std::nullopt;
    auto rest = selector.substr(3);
    auto comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The split is at the first comma, so "at=1,2,3" leaves "2,3" for y, which parse_number
    // refuses.
    auto x = parse_number(rest.substr(0, comma), -1e6, 1e6);
    auto y = parse_number(rest.substr(comma + 1), -1e6, 1e6);
    if (!x || !y) return std::nullopt;
    return Point{static_cast<float>(*x), static_cast<float>(*y)};
}

namespace {

// Object ids as screens give them: letters, digits, "_", "-" and ".".
bool valid_id(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

}  // namespace

// Returns the form that was expected, worded to follow "a selector " in the error Args::selector
// builds. A word with none of the known prefixes is checked as a bare object id.
std::optional<std::string> selector_fault(std::string_view s) {
    if (s.substr(0, 3) == "at=") {
        if (!parse_at(s)) return "at=X,Y with two finite numbers";
        return std::nullopt;
    }
    // Whatever follows is accepted, even nothing.
    if (s.substr(0, 5) == "text=") return std::nullopt;
    if (s.substr(0, 3) == "id=") {
        if (s.size() == 3) return "id=ID with an object id";
        return std::nullopt;
    }
    if (s.substr(0, 6) == "image=") {
        if (s.size() == 6) return "image=PATH with a path";
        return std::nullopt;
    }
    if (s.substr(0, 4) == "row=") {
        auto spec = s.substr(4);
        auto slash = spec.find('/');
        // Without a slash, substr(0, npos) is the whole rest, so "row=3" and "row=3/title" both
        // have their 3 checked here. "row=3/" fails below, since an empty id is not valid.
        if (!parse_integer(spec.substr(0, slash), 1, 100000)) return "row=N with N from 1";
        if (slash != std::string_view::npos && !valid_id(spec.substr(slash + 1)))
            return "row=N/ID with an object id after the slash";
        return std::nullopt;
    }
    if (!valid_id(s))
        return "(an object id of letters, digits, _ - ., or id=\"…\", text=\"…\", image=PATH, "
               "row=N, "
               "at=X,Y)";
    return std::nullopt;
}

Result<nlohmann::json> parse_json(std::string_view text) {
    // Count the nesting outside strings before handing the text to the parser, so a deep value
    // never reaches code that recurses over it.
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Sixty-four open levels pass; the bracket that would open the sixty-fifth is refused.
            if (++depth > kMaxJsonDepth)
                return Error("JSON at most " + std::to_string(kMaxJsonDepth) + " levels deep");
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the count below zero; such text is not JSON, and the
            // parser refuses it.
            --depth;
        }
    }
    // The last argument turns exceptions off: malformed text gives a discarded value instead of a
    // throw.
    auto v = nlohmann::json::parse(text, nullptr, false);
    if (v.is_discarded()) {
        std::string shown(text.substr(0, 200));
        return Error("a JSON value, found " + dump_json(nlohmann::json(shown)));
    }
    return v;
}

const std::string& Args::word(size_t i) const {
    // A missing argument reads as an empty word, which the number and yes/no parsers refuse. The
    // static gives the returned reference something lasting to point to; otherwise it points into
    // the line.
    static const std::string none;
    return i < line_.args.size() ? line_.args[i] : none;
}

void Args::fail(size_t i, const std::string& what) {
    // A later fault must not replace the first.
    if (!status_) return;
    status_ =
        Error(what + " for " + line_.command + ", found " + dump_json(nlohmann::json(word(i))));
}

int64_t Args::integer(size_t i, int64_t lo, int64_t hi, const std::string& what) {
    auto v = parse_integer(word(i), lo, hi);
    if (!v) {
        fail(i, what + " (a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ")");
        // Staying in range keeps a conversion made before the ok() check harmless, such as the
        // cast to size_t in expect-count.
        return lo;
    }
    return *v;
}

float Args::number(size_t i, double lo, double hi, const std::string& what) {
    auto v = parse_number(word(i), lo, hi);
    if (!v) {
        char range[96];
        std::snprintf(range, sizeof range, " (a finite number from %g to %g)", lo, hi);
        fail(i, what + range);
        return 0;
    }
    return static_cast<float>(*v);
}

bool Args::yes_no(size_t i) {
    auto v = parse_yes_no(word(i));
    if (!v) fail(i, "yes or no");
    return v.value_or(false);
}

const std::string& Args::selector(size_t i) {
    if (auto f = selector_fault(word(i))) fail(i, "a selector " + *f);
    return word(i);
}

}  // namespace platform
