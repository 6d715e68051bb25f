// Making the shipped database file from SQL scripts (used by the build's seed tool).
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/core/result.h"

namespace data {

// Writes a database file at `target` made by running `schema` and then `seed`, replacing any file
// there. It is built under a temporary name and renamed into place only once complete and sound, so
// on failure `target` is left as it was, and the failure says what went wrong.
platform::Status write_seed_database(const std::filesystem::path& target, std::string_view schema,
                                     std::string_view seed);

}  // namespace data
