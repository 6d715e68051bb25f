/*
 * Works out where the app's folders lie and reads whole files within a size limit. The folder
 * functions only compute paths, asking SDL or the system where needed, and keep no state between
 * calls. Reading goes through a single descriptor from the first check to the last byte, and
 * system errors come back as an Error carrying their text.
 */
#include "platform/core/folders.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

Folders make_folders(const std::filesystem::path& resources,
                     const std::filesystem::path& data_dir) {
    return Folders{resources, data_dir / "Documents", data_dir};
}

std::optional<std::filesystem::path> default_data_dir() {
    char* pref = SDL_GetPrefPath("Respirello", "respirello");
    if (!pref) return std::nullopt;
    std::filesystem::path p(pref);
    // SDL hands over ownership of the string; the path above already holds its own copy.
    SDL_free(pref);
    return p;
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    // On Linux this link names the running binary; where it cannot be read, the current directory
    // stands in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

Result<std::string> read_file(const std::filesystem::path& path, size_t limit) {
    // Opened without waiting (a pipe would block here), then looked at through the same handle.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Error(std::strerror(errno));
    // A placeholder: each branch below replaces it with the content or a reason.
    Result<std::string> out = Error("");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out = Error(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        out = Error(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    } else if (static_cast<uint64_t>(st.st_size) > limit) {
        out = Error("larger than " + std::to_string(limit) + " bytes");
    } else {
        std::string text;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the call before any data came, so the read is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out = Error(std::strerror(errno));
                break;
            }
            // Only a read of 0 bytes ends the file; the size from fstat may be out of date by now.
            if (n == 0) {
                out = std::move(text);
                break;
            }
            // A file that grows while it is read is held to the same limit.
            if (text.size() + static_cast<size_t>(n) > limit) {
                out = Error("larger than " + std::to_string(limit) + " bytes");
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace platform
