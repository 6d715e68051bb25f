/*
 * Writes a file under a random temporary name and renames it to its final one once its contents
 * are flushed. The object owns the descriptor and the temporary name, and the order is create,
 * write, commit; if it is destroyed without a successful commit, it closes and unlinks the file. A
 * separate sweep finds leftovers by the form of their names, for runs that ended before a
 * destructor could act.
 */
#include "platform/core/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/storage_sync.h"

namespace platform {

namespace {
// What the system says of the call that just failed.
Error system_error() {
    return Error(std::strerror(errno));
}
}  // namespace

Result<TempFile> TempFile::create(const std::filesystem::path& dir, const std::string& prefix) {
    std::string name = (dir / (prefix + "XXXXXX")).string();
    // mkostemp replaces the six X's in place, so it needs a writable, null-terminated copy, from
    // which the real name is then read.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return system_error();
    return TempFile(fd, std::filesystem::path(buffer.data()));
}

TempFile::~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !path_.empty()) unlink(path_.c_str());
}

// The source is left with no descriptor and an empty path; otherwise its destructor would close
// and unlink the file that now belongs to the new object.
TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::exchange(other.path_, {})),
      committed_(std::exchange(other.committed_, false)) {}

Status TempFile::write(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // Interrupted before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return system_error();
        }
        // A write may take only part: 4 of 10 bytes written leaves 6 for the next turn.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Status TempFile::commit_as(const std::filesystem::path& target) {
    // A commit that failed has closed the descriptor too, so it cannot be tried again on the same
    // object.
    if (fd_ < 0 || committed_) return Error(std::strerror(EBADF));
    // The flush comes before the rename, so that the final name cannot survive a power cut ahead
    // of the contents. The descriptor is closed even when the flush fails, and forgotten so the
    // destructor does not close it twice.
    const bool synced = fsync(fd_) == 0;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) return system_error();
    if (std::rename(path_.c_str(), target.c_str()) != 0) return system_error();
    committed_ = true;
    // The new name is in place; a failed flush of the folder only weakens what survives a power
    // cut.
    sync_directory(target.parent_path().empty() ? "." : target.parent_path());
    sync_storage();
    return {};
}

// A temporary still being written has the same form of name as a leftover, so this must run while
// no TempFile with that prefix is in use in the folder.
void remove_stale_temporaries(const std::filesystem::path& dir, const std::string& prefix) {
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the loop at once, without an exception.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool random_tail = true;  // mkostemp's six letters and digits
        for (size_t i = prefix.size(); i < name.size(); ++i)
            random_tail = random_tail && std::isalnum(static_cast<unsigned char>(name[i]));
        std::error_code type_ec;
        if (random_tail && it->is_regular_file(type_ec)) unlink(it->path().c_str());
    }
}

bool sync_directory(const std::filesystem::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace platform
