/*
 * Judges whether an ended transfer is a whole reply and words the failures, in functions that keep
 * no state.
 */
#include "platform/net/http_outcome.h"

namespace platform {

std::optional<std::string> cut_short(bool head_ended, long status, int64_t declared,
                                     size_t received) {
    // Below 200 is an interim status, or 0 when none came.
    if (!head_ended || status < 200) return "the reply ended inside its head";
    // 120 bytes of a declared 500 are cut short; a negative length skips the check.
    if (declared >= 0 && static_cast<int64_t>(received) < declared)
        return "the reply ended " + std::to_string(received) + " of " + std::to_string(declared) +
               " bytes into its body";
    return std::nullopt;
}

std::string body_over(size_t max_body_bytes) {
    return "reply body over " + std::to_string(max_body_bytes) + " bytes";
}

std::string nothing_arrived(int64_t idle_timeout_ms) {
    return "nothing arrived for " + std::to_string(idle_timeout_ms) + " ms";
}

std::string no_whole_reply(int64_t total_timeout_ms) {
    return "no whole reply within " + std::to_string(total_timeout_ms) + " ms";
}

}  // namespace platform
