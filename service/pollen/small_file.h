// Files the service reads whole into memory (the keys, a certificate and its key, the site's
// files): only a regular file within a limit, judged through the handle that reads it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pollini {

// The whole file, or nothing and the reason in *why ("not a regular file", "a folder, not a
// file", "larger than N bytes", or the system's words). Opened without waiting, so a pipe never
// blocks the open itself.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t limit,
                                           std::string* why);

// The same from a handle already open (left open): what it holds from its start, at most
// `limit` bytes; one that grows past the limit while it is read is refused too.
std::optional<std::string> read_open_file(int fd, std::size_t limit, std::string* why);

}  // namespace pollini
