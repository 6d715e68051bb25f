// Files written under a temporary name and then renamed into place, so that whoever looks at the
// final name, also after a crash or a power cut, finds either no file (or the old one) or the whole
// new one, never a part of it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/core/result.h"

namespace platform {

class TempFile {
  public:
    // Creates an empty file in `dir` named `prefix` followed by six random characters. Each
    // failure here and below is the system's text for what went wrong (strerror).
    static Result<TempFile> create(const std::filesystem::path& dir, const std::string& prefix);

    // Removes the file unless it was committed.
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Appends all of `bytes`.
    Status write(std::span<const char> bytes);

    // Flushes the file to disk, renames it onto `target` (replacing a file there) and flushes the
    // folder, so that the rename itself survives a power cut. Fails on a file committed already.
    Status commit_as(const std::filesystem::path& target);

  private:
    TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::filesystem::path path_;
    bool committed_ = false;
};

// Removes the files in `dir` that TempFile::create made with `prefix` and that were never
// committed: what a write cut short (a crash, a power cut) left behind. Only names of that exact
// form go.
void remove_stale_temporaries(const std::filesystem::path& dir, const std::string& prefix);

// Flushes a folder's entries (new, renamed and removed names) to disk.
bool sync_directory(const std::filesystem::path& dir);

}  // namespace platform
