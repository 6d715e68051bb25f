/*
 * Handles database files on disk as whole files. seed_database clears leftovers, copies the seed
 * block by block into a TempFile, checks the copy with check_health and renames it last, so a
 * failed copy or check ends before the rename. move_aside finds a free name, then renames the
 * database and after it the journals. Both treat the files in kJournalSuffixes as belonging to the
 * database, since SQLite finds them by name.
 */
#include "data/seeding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "data/connection.h"
#include "data/health.h"
#include "platform/core/temp_file.h"

namespace fs = std::filesystem;

namespace data {

using platform::sync_directory;
using platform::TempFile;

namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr std::string_view kCopyInfix = ".copia-";
constexpr std::string_view kAsideInfix = ".danneggiato-";
constexpr int kMaxAsideAttempts = 1000;
// Files SQLite keeps beside a database while it is being written.
constexpr std::array<std::string_view, 3> kJournalSuffixes = {"-journal", "-wal", "-shm"};

// Looks at the name itself, so a dangling symbolic link counts as existing. A status that cannot
// be read counts too, because only not_found gives false; move_aside then tries another name
// rather than risk replacing something.
bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Extends the last name in the path; operator/ would add a new component instead.
fs::path with_suffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// Call this only once `target` is known to be absent: a -wal file beside a live database can hold
// committed changes.
void remove_leftovers(const fs::path& target) {
    const std::string copy_prefix = target.filename().string() + std::string(kCopyInfix);
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().starts_with(copy_prefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    // SQLite could take a stale journal as belonging to the new database of the same name.
    for (std::string_view suffix : kJournalSuffixes) {
        std::error_code ignored;
        fs::remove(with_suffix(target, suffix), ignored);
    }
}

class InputFile {
  public:
    explicit InputFile(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~InputFile() {
        if (fd_ >= 0) close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // fstat asks about the descriptor already open, so the file checked is the file read. A failed
    // open gives false as well.
    bool is_regular() const {
        struct stat info {};
        return fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    }

    // Bytes read into `buffer`: 0 at the end of the file, -1 on an error.
    ssize_t read_some(std::span<char> buffer) const {
        // A signal can interrupt a read before any byte arrives, so EINTR is retried. A short read
        // is returned as it is.
        while (true) {
            const ssize_t got = read(fd_, buffer.data(), buffer.size());
            if (got >= 0 || errno != EINTR) return got;
        }
    }

  private:
    int fd_;
};

bool copy_into(const InputFile& source, TempFile& copy, const SeedHooks& hooks) {
    std::array<char, kBlockSize> block{};
    std::uintmax_t copied = 0;
    // With full reads, a seed of 10000 bytes goes over as 4096, 4096 and 1808, and the hook is
    // told 4096, 8192 and 10000.
    while (true) {
        const ssize_t got = source.read_some(block);
        if (got < 0) return false;
        if (got == 0) return true;
        const auto size = static_cast<std::size_t>(got);
        if (!copy.write(std::span<const char>(block.data(), size)).ok()) return false;
        copied += size;
        if (hooks.after_block && !hooks.after_block(copied)) return false;
    }
}

bool is_sound_database(const fs::path& path) {
    const Connection db = open_connection(path, SQLITE_OPEN_READONLY);
    return check_health(db.get()) == Health::Sound;
}

// Works byte by byte: "a:b/c" becomes "a_b_c", and a two-byte UTF-8 letter becomes two
// underscores. Different texts can give the same name, which the numbering in move_aside allows
// for.
std::string safe_for_file_name(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                             (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!allowed) c = '_';
    }
    return safe;
}

}  // namespace

bool seed_database(const fs::path& seed, const fs::path& target, const SeedHooks& hooks) {
    const fs::path dir = target.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || fs::exists(fs::status(target, ec))) return false;
    remove_leftovers(target);

    const InputFile source(seed);
    if (!source.is_regular()) return false;
    const std::string copy_prefix = target.filename().string() + std::string(kCopyInfix);
    auto copy = TempFile::create(dir, copy_prefix);
    if (!copy || !copy_into(source, *copy, hooks)) return false;
    if (!is_sound_database(copy->path())) return false;
    return copy->commit_as(target).ok();
}

std::optional<std::string> move_aside(const fs::path& file, const std::string& timestamp) {
    const std::string base =
        file.filename().string() + std::string(kAsideInfix) + safe_for_file_name(timestamp);
    for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        const fs::path aside = file.parent_path() / name;
        // A rename silently replaces an existing file, so a taken name must be skipped beforehand.
        if (exists_no_follow(aside)) continue;
        std::error_code ec;
        fs::rename(file, aside, ec);
        if (ec) return std::nullopt;
        // The database has already moved, so a journal that cannot follow does not change the
        // result.
        for (std::string_view suffix : kJournalSuffixes) {
            const fs::path journal = with_suffix(file, suffix);
            const fs::path journal_aside = with_suffix(aside, suffix);
            if (exists_no_follow(journal) && !exists_no_follow(journal_aside)) {
                fs::rename(journal, journal_aside, ec);
            }
        }
        sync_directory(file.parent_path());
        return name;
    }
    return std::nullopt;
}

}  // namespace data
