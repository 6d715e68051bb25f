// Reading and checking the accepted keys.
#include "service/pollen/accepted_keys.h"

#include "service/pollen/small_file.h"

namespace pollini {

namespace {

// The result is a view into `line`, so it lives no longer than the text behind it. Stripping \r
// lets files with Windows line ends load.
std::string_view trimmed(std::string_view line) {
    const char* space = " \t\r\n";
    auto first = line.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = line.find_last_not_of(space);
    return line.substr(first, last - first + 1);
}

// Differences are gathered over the whole length with no early way out. Only a different length
// returns at once, and keys from load() all have the same length.
bool same_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff = static_cast<unsigned char>(diff | (a[i] ^ b[i]));
    }
    return diff == 0;
}

}  // namespace

// Upper-case digits are refused, since accepts() compares the characters exactly.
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
    auto content = read_small_file(file, kKeysFileLimit, &why);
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
        // A last line without a newline is still read: substr() with npos took all of it, and the
        // empty rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Blank lines and comments are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (!is_service_key(text)) {
            *error = file.string() + ":" + std::to_string(number) +
                     ": not a key (32 lower-case hexadecimal characters)";
            return std::nullopt;
        }
        // Copied into a string of its own, because `text` points into `content`, which is gone on
        // return.
        keys.keys_.emplace_back(text);
    }
    if (keys.keys_.empty()) {
        *error = "the keys file " + file.string() + " holds no key";
        return std::nullopt;
    }
    return keys;
}

// Takes the keys as given, without the checks of load(); an empty list accepts nothing.
AcceptedKeys AcceptedKeys::of(std::vector<std::string> keys) {
    AcceptedKeys accepted;
    accepted.keys_ = std::move(keys);
    return accepted;
}

bool AcceptedKeys::accepts(std::string_view key) const {
    bool found = false;
    // The |= still compares the remaining keys after a match, so the time does not show which key
    // matched.
    for (const std::string& accepted : keys_) found |= same_in_constant_time(accepted, key);
    return found;
}

}  // namespace pollini
