// Limits for JSON that comes from outside the app (the push channel, files on the device): how
// deep it nests, how many values it holds, that every text in it is UTF-8 and every number finite
// (what the app keeps of it is printed and read back). They are checked
// without recursion, so a document nested too deeply to copy or print is refused before anything
// copies or prints it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

struct JsonBounds {
    size_t depth;   // a scalar at the top is depth 0, [1] is 1, [[1]] is 2
    size_t values;  // every value counted once, containers included
};

// Why the document lies beyond the bounds or holds a text that is not UTF-8 ("nested deeper than 16
// levels", "with more than 1024 values", "with a text that is not UTF-8"); nothing when it fits.
std::optional<std::string> json_outside(const nlohmann::json& doc, const JsonBounds& bounds);

bool is_utf8(std::string_view text);

// The document as text; a text in it that is not UTF-8 comes out with U+FFFD in place of its
// broken bytes instead of throwing.
std::string dump_json(const nlohmann::json& doc, int indent = -1);
std::string dump_json(const nlohmann::ordered_json& doc, int indent = -1);

}  // namespace platform
