// Reading and checking the accepted keys.
#include "service/pollen/accepted_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pollini {

namespace {

std::string_view trimmed(std::string_view line) {
    const char* space = " \t\r\n";
    auto first = line.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = line.find_last_not_of(space);
    return line.substr(first, last - first + 1);
}

bool same_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff = static_cast<unsigned char>(diff | (a[i] ^ b[i]));
    }
    return diff == 0;
}

// The whole file, or nothing and the reason in *why. Opened without waiting (a pipe would block
// the open itself) and judged through the same handle: only a regular file within the limit is
// read, and one that grows while it is read is held to the same limit.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::string* why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> out;
    const std::string too_large = "larger than " + std::to_string(kKeysFileLimit) + " bytes";
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > kKeysFileLimit) {
        *why = too_large;
    } else {
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = std::strerror(errno);
                break;
            }
            if (n == 0) {
                out = std::move(text);
                break;
            }
            if (text.size() + static_cast<std::size_t>(n) > kKeysFileLimit) {
                *why = too_large;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

bool is_service_key(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

std::optional<AcceptedKeys> AcceptedKeys::load(const std::filesystem::path& file,
                                               std::string* error) {
    std::string why;
    auto content = read_small_file(file, &why);
    if (!content) {
        *error = "cannot read the keys file " + file.string() + ": " + why;
        return std::nullopt;
    }
    AcceptedKeys keys;
    std::string_view rest = *content;
    int number = 0;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++number;
        std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (!is_service_key(text)) {
            *error = file.string() + ":" + std::to_string(number) +
                     ": not a key (32 lower-case hexadecimal characters)";
            return std::nullopt;
        }
        keys.keys_.emplace_back(text);
    }
    if (keys.keys_.empty()) {
        *error = "the keys file " + file.string() + " holds no key";
        return std::nullopt;
    }
    return keys;
}

AcceptedKeys AcceptedKeys::of(std::vector<std::string> keys) {
    AcceptedKeys accepted;
    accepted.keys_ = std::move(keys);
    return accepted;
}

bool AcceptedKeys::accepts(std::string_view key) const {
    bool found = false;
    for (const std::string& accepted : keys_) found |= same_in_constant_time(accepted, key);
    return found;
}

}  // namespace pollini
