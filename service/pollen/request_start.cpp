// The request line's grammar, one byte at a time.
#include "service/pollen/request_start.h"

#include <cstring>

namespace pollini {

namespace {

bool is_visible(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c)) return true;
    // strchr also matches the terminating NUL of its string, so without the first test a zero byte
    // would count as a token character.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool is_token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_token_char(c)) return false;
    }
    return true;
}

// Walks the line from left to right and gives Garbage only at a byte that cannot fit. Bytes that
// run out early are Plausible, since more may follow: GE passes, while a leading space does not.
RequestStart judge_request_start(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;

    std::size_t method = at;
    while (at < bytes.size() && is_token_char(bytes[at])) ++at;
    // The end must be tested before the next byte is read.
    if (at == bytes.size()) return RequestStart::Plausible;
    if (bytes[at] != ' ' || at == method) return RequestStart::Garbage;
    ++at;

    std::size_t target = at;
    while (at < bytes.size() && is_visible(bytes[at])) ++at;
    if (at == bytes.size()) return RequestStart::Plausible;
    if (bytes[at] != ' ' || at == target) return RequestStart::Garbage;
    ++at;

    // What follows the target, where '9' stands for any digit and a bare LF may end the line.
    constexpr std::string_view kVersionAndEnd = "HTTP/9.9\r\n";
    for (char expected : kVersionAndEnd) {
        if (at == bytes.size()) return RequestStart::Plausible;
        char c = bytes[at++];
        // A line feed is taken early only in the carriage return's place, so it may follow
        // HTTP/1.1 directly but is garbage after HTTP/1.
        if (expected == '\r' && c == '\n') return RequestStart::Plausible;
        bool fits = expected == '9' ? is_digit(c) : c == expected;
        if (!fits) return RequestStart::Garbage;
    }
    return RequestStart::Plausible;
}

}  // namespace pollini
