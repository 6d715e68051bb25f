// JSON decoding bounded at the door, and checked access.
#include "platform/net/json.h"

namespace platform {

// Counts brackets in one pass without recursion: "[[1]]" with max_depth 1 fails at the second
// bracket. It does not check that brackets match; a stray "]" is left for the parser to refuse.
bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skipping the next character keeps an escaped quote from ending the string. A
            // backslash at the very end just ends the loop.
            if (c == '\\')
                ++i;  // the escaped character, whatever it is
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> decode_json(std::string_view text, JsonLimits limits) {
    if (text.size() > limits.max_bytes) return std::nullopt;
    if (!json_depth_within(text, limits.max_depth)) return std::nullopt;
    // With exceptions off, broken text comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                 /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

const nlohmann::json* json_member(const nlohmann::json& value, const std::string& key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// The pointer leads into value, so it holds only while value lives unchanged.
const nlohmann::json* json_element(const nlohmann::json& value, size_t i) {
    if (!value.is_array() || i >= value.size()) return nullptr;
    return &value[i];
}

}  // namespace platform
