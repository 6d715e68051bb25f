// Checking text from outside (typed, scripted, received) to be well-formed UTF-8: no stray or
// missing continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

bool valid_utf8(std::string_view text);
// The byte offset of the first byte that is not part of valid UTF-8, or npos.
size_t invalid_utf8_at(std::string_view text);

}  // namespace platform
