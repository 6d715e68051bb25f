/*
 * Decodes UTF-8 one sequence at a time. Validation and character decoding share one strict
 * decoder, whose length of 0 means the bytes are malformed. Caret moves do not use it: they just
 * skip continuation bytes, so on malformed text they can step further than decoding does.
 */
#include "platform/core/utf8.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
// The length of the well-formed sequence at i and its code point, or 0 when the bytes there are
// not UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
size_t sequence_at(std::string_view t, size_t i, char32_t& cp) {
    auto c = static_cast<unsigned char>(t[i]);
    size_t n = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n >= t.size()) return 0;
    for (size_t k = 1; k <= n; ++k) {
        auto d = static_cast<unsigned char>(t[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Well-shaped bytes can still be wrong: E0 80 80 gives 0 (overlong), ED A0 80 gives 0xD800 (a
    // surrogate) and F4 90 80 80 gives 0x110000. Two-byte forms need no test, as the leads C0 and
    // C1 were refused above.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}
}  // namespace

size_t invalid_utf8_at(std::string_view t) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < t.size()) {
        const size_t n = sequence_at(t, i, cp);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

// On failure cp may hold a half-built value, so it is not returned. The bytes E2 82 41 read as
// U+FFFD, U+FFFD and 'A', one byte further each time.
char32_t decode_character(std::string_view text, size_t& pos) {
    char32_t cp = 0;
    const size_t n = sequence_at(text, pos, cp);
    pos += n == 0 ? 1 : n;
    return n == 0 ? char32_t{0xFFFD} : cp;
}

bool valid_utf8(std::string_view text) {
    return invalid_utf8_at(text) == std::string_view::npos;
}

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

// In the bytes 61 C3 A9, a caret at 3 steps to 2, finds a continuation byte and stops at 1. A pos
// past the end counts as the end.
size_t previous_character(std::string_view text, size_t pos) {
    pos = std::min(pos, text.size());
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && continuation(text[pos])) --pos;
    return pos;
}

size_t next_character(std::string_view text, size_t pos) {
    if (pos >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && continuation(text[pos])) ++pos;
    return pos;
}

}  // namespace platform
