// Opening the site's files below its folder.
#include "service/pollen/site_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pollini {

namespace {

// O_NONBLOCK keeps the open of a pipe without a writer from hanging before regular_or_closed can
// refuse it; O_NOCTTY keeps a terminal from becoming the process's own.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

}  // namespace

std::optional<SiteRoot> SiteRoot::open(const std::filesystem::path& folder, std::string* error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot serve the site's folder " + folder.string() + ": " +
                 (errno == ENOTDIR ? std::string("not a folder") : std::strerror(errno));
        return std::nullopt;
    }
    return SiteRoot(fd);
}

SiteRoot::~SiteRoot() {
    // A moved-from root holds -1, so the handle is closed once, by its last owner.
    if (fd_ >= 0) ::close(fd_);
}

// Takes over fd: the caller gets it back open or it is closed here. A failed open, passed on as
// -1, comes back as -1.
int SiteRoot::regular_or_closed(int fd) const {
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int SiteRoot::open_file(const std::string& name) const {
    if (name.empty() || name.front() == '/') return -1;
    // Zeroed first, because the kernel rejects a call whose unused fields hold stray values.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(kOpenFlags);
    // RESOLVE_BENEATH makes the kernel refuse any step out of the folder, by ".." or by a link,
    // during the lookup itself. The other flag refuses the special links of /proc, which jump
    // straight to an open object.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, fd_, name.c_str(), &how, sizeof how);
    // Only ENOSYS, a kernel without this call, leads to the walk by hand; any other error means no
    // file.
    if (fd < 0 && errno == ENOSYS) return open_file_without_links(name);
    return regular_or_closed(static_cast<int>(fd));
}

int SiteRoot::open_file_without_links(const std::string& name) const {
    if (name.empty() || name.front() == '/') return -1;
    int folder = fd_;
    std::size_t at = 0;
    // Goes down one segment at a time because O_NOFOLLOW guards only the last part of a path. For
    // "assets/x.png" it opens "assets" below fd_, then "x.png" below that handle.
    while (true) {
        const std::size_t slash = name.find('/', at);
        const std::string segment =
            name.substr(at, slash == std::string::npos ? slash : slash - at);
        if (segment.empty() || segment == "." || segment == "..") {
            if (folder != fd_) ::close(folder);
            return -1;
        }
        const bool last = slash == std::string::npos;
        const int next = ::openat(
            folder, segment.c_str(),
            last ? kOpenFlags | O_NOFOLLOW : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The parent is done with once the next open was tried, even a failed one. fd_ itself
        // belongs to the object and must stay open for later calls.
        if (folder != fd_) ::close(folder);
        if (last) return regular_or_closed(next);
        if (next < 0) return -1;
        folder = next;
        at = slash + 1;
    }
}

}  // namespace pollini
