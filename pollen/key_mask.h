// The service key kept out of a text the app prints: any piece of it long enough to help someone
// guess the rest is masked, whether the text holds the key whole or in pieces with separators
// between them ("45fc6e99-3c59-…", "45 fc 6e 99"), in the key's order or not ("3c-e9-45fc").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pollen {

// The fewest characters of the key, one after another as the key has them, that are masked.
inline constexpr size_t kMaskedRun = 8;
// What a masked piece reads as.
inline constexpr const char* kKeyMask = "********";

// The text with every piece of the key masked: a run of at least kMaskedRun characters (or the
// whole key, when it is shorter) that follow each other in the key, with any separators between
// them (spaces, punctuation: an ASCII character that is neither a letter nor a digit nor one of
// the key's), reads as kKeyMask from its first character of the key to its last. Letters, digits
// and anything beyond ASCII that do not continue the key end a run, so ordinary text is left as it
// is. Pieces of two or more characters of the key, in any order, with only separators between them
// ("3c-e9-45fc") are masked the same way once they hold kMaskedRun of its characters in all. With
// no key, nothing is masked.
std::string mask_key(std::string_view text, std::string_view key);

}  // namespace pollen
