// Checking text from outside (typed, scripted, received) to be well-formed UTF-8: no stray or
// missing continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

bool valid_utf8(std::string_view text);
// The byte offset of the first byte that is not part of valid UTF-8, or npos.
size_t invalid_utf8_at(std::string_view text);
// The character at pos (which must be inside text), moving pos past it. A byte that does not start
// a well-formed character reads as U+FFFD and moves pos by one, so any bytes can be drawn.
char32_t decode_character(std::string_view text, size_t& pos);

// Caret moves by whole characters: the byte offset of the character that starts before `pos`
// (0 at the start) and of the one after the character at `pos` (the size at the end). Continuation
// bytes never start a character, so a caret never lands inside one.
size_t previous_character(std::string_view text, size_t pos);
size_t next_character(std::string_view text, size_t pos);

}  // namespace platform
