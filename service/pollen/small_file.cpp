// Reading a small regular file whole.
#include "service/pollen/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pollini {

std::optional<std::string> read_open_file(int fd, std::size_t limit, std::string* why) {
    struct stat st {};
    const std::string too_large = "larger than " + std::to_string(limit) + " bytes";
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return std::nullopt;
    }
    // Refuses by the reported size before any memory is reserved; the loop below checks again,
    // since the file may grow meanwhile.
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        *why = too_large;
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (off_t at = 0;;) {
        // pread carries its own offset, so the handle's position neither matters nor moves, and a
        // caller can still send the file from the same handle.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) return text;
        // Tested before appending, so text never exceeds the limit. With a limit of 100000, reads
        // of 65536 and 40000 would make 105536 and are refused; exactly 100000 passes.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            *why = too_large;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t limit,
                                           std::string* why) {
    // O_NONBLOCK lets the open of a pipe return at once, and read_open_file then refuses it as not
    // a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    // The result is held in a variable so that the handle is closed on success and failure alike;
    // the reason is already in *why by then.
    auto text = read_open_file(fd, limit, why);
    ::close(fd);
    return text;
}

}  // namespace pollini
