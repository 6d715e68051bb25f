// The service keys the service accepts, read from a file with one key a line (blank lines and
// lines starting with # are skipped). Keys are compared in constant time, so the time of a refusal
// tells nothing of how much of a key was right.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pollini {

// The keys file is a regular file of at most this many bytes; a folder, a device, a pipe or a
// larger file is refused before anything is read from it.
inline constexpr std::size_t kKeysFileLimit = std::size_t{1024} * 1024;

class AcceptedKeys {
  public:
    // Each key is 32 lower-case hexadecimal characters; a file with another line, or no key at
    // all, is refused with an error naming the file and the line, never the line's content.
    static std::optional<AcceptedKeys> load(const std::filesystem::path& file, std::string* error);
    static AcceptedKeys of(std::vector<std::string> keys);

    bool accepts(std::string_view key) const;
    std::size_t size() const { return keys_.size(); }

  private:
    std::vector<std::string> keys_;
};

bool is_service_key(std::string_view text);

}  // namespace pollini
