// Putting a database file in place: copying the shipped seed to the documents folder and moving a
// damaged file out of the way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace data {

struct SeedHooks {
    // Called after each block written to the temporary copy, with the number of bytes copied so
    // far; returning false makes the copy fail there. Lets tests cut a copy short.
    std::function<bool(std::uintmax_t bytes_copied)> after_block;
};

// Copies the shipped database `seed` to `target`, which must not exist yet, creating its folder if
// needed. The copy is written under a temporary name in the same folder, flushed to disk, checked
// to be a sound database and only then renamed onto `target`, so an interrupted copy never leaves a
// partial `target`. Temporary copies left behind by an earlier copy that was cut short, and journal
// files left behind by a `target` that is gone, are removed first. Returns false, leaving no
// `target`, when the seed cannot be read or is not a sound database, or the folder cannot be
// created or written.
bool seed_database(const std::filesystem::path& seed, const std::filesystem::path& target,
                   const SeedHooks& hooks);

// Renames `file` (with any journal files beside it) to "<file>.danneggiato-<timestamp>", adding
// "-2", "-3", ... when that name is taken; nothing is ever deleted or replaced. Returns the new
// file name, without its folder, or nothing when the file could not be moved.
std::optional<std::string> move_aside(const std::filesystem::path& file,
                                      const std::string& timestamp);

}  // namespace data
