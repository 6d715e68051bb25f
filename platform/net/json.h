// JSON decoding for what comes from outside: any text, however broken, gives a value or "not
// JSON", never an exception or a crash. Texts over a size or nesting depth are refused before they
// are parsed. Access to the value goes through checked helpers that give nothing for a missing
// member or element. (Printing a value: dump_json of core/json_bounds.h.)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

struct JsonLimits {
    size_t max_bytes = 1 << 20;
    int max_depth = 64;  // arrays and objects inside one another
};

// The value of text, or nothing when it is not JSON (or is over the limits).
std::optional<nlohmann::json> decode_json(std::string_view text, JsonLimits limits = {});

// Whether arrays and objects nest at most max_depth deep in text (strings are skipped over).
bool json_depth_within(std::string_view text, int max_depth);

// The member key of an object, or nothing (not an object, or no such member).
const nlohmann::json* json_member(const nlohmann::json& value, const std::string& key);
// Element i of an array, or nothing.
const nlohmann::json* json_element(const nlohmann::json& value, size_t i);

}  // namespace platform
