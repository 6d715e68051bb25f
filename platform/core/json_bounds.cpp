/*
 * Walks a parsed JSON document with an explicit stack and answers with the first breach it meets,
 * or nothing. String values and object keys pass through the UTF-8 check here, which rebuilds each
 * code point, because a lead byte alone does not show whether a sequence is well formed. Printing
 * is independent of that walk: it replaces broken bytes rather than refusing them.
 */
#include "platform/core/json_bounds.h"

#include <cmath>
#include <utility>
#include <vector>

namespace platform {

bool is_utf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;  // a continuation byte first, an overlong lead, or beyond U+10FFFF
        }
        // Checked before the loop reads ahead. With n = 3 and a three-byte lead at i = 1, n - i is
        // 2 and extra is 2, so the cut sequence is refused before text[3] is touched. The
        // subtraction cannot wrap, since i < n.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past the last one are not UTF-8.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> json_outside(const nlohmann::json& doc, const JsonBounds& bounds) {
    // The entries point into doc, so nothing is copied, and doc must not change during the walk.
    // The last child pushed is visited first, which decides the fault reported when there are
    // several.
    std::vector<std::pair<const nlohmann::json*, size_t>> todo{{&doc, 0}};
    size_t values = 0;
    while (!todo.empty()) {
        auto [value, depth] = todo.back();
        todo.pop_back();
        // Counted when taken off the stack: with a limit of 2, [1,2] is refused at its third
        // value, the array itself being the first.
        if (++values > bounds.values)
            return "with more than " + std::to_string(bounds.values) + " values";
        if (value->is_string()) {
            if (!is_utf8(value->get_ref<const std::string&>()))
                return "with a text that is not UTF-8";
            continue;
        }
        // JSON has no NaN nor infinity: printed, either would read back as null.
        if (value->is_number_float() && !std::isfinite(value->get<double>()))
            return "with a number that is not finite";
        if (!value->is_structured()) continue;
        // A container adds a level even when empty: with a limit of 1, [] passes and [[]] is
        // refused at the inner array.
        if (depth + 1 > bounds.depth)
            return "nested deeper than " + std::to_string(bounds.depth) + " levels";
        if (value->is_object()) {
            for (auto it = value->begin(); it != value->end(); ++it) {
                if (!is_utf8(it.key())) return "with a name that is not UTF-8";
                todo.push_back({&*it, depth + 1});
            }
        } else {
            for (const auto& item : *value) todo.push_back({&item, depth + 1});
        }
    }
    return std::nullopt;
}

std::string dump_json(const nlohmann::json& doc, int indent) {
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(const nlohmann::ordered_json& doc, int indent) {
    return doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace platform
