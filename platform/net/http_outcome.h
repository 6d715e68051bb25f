// The outcomes both HTTP clients give (libcurl's on the desktop, fetch's in the browser), in the
// same words: a reply cut short, a body over the limit, the time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Why a transfer that ended without an error is still no whole reply, or nothing when it is one:
// its head cut short (even after a status line), no final status, or a body shorter than its
// Content-Length (declared: negative when it named none).
std::optional<std::string> cut_short(bool head_ended, long status, int64_t declared,
                                     size_t received);
std::string body_over(size_t max_body_bytes);
std::string nothing_arrived(int64_t idle_timeout_ms);
std::string no_whole_reply(int64_t total_timeout_ms);

}  // namespace platform
