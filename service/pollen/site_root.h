// The site's folder, held open from the start: its files are opened below that handle alone, so
// no path, however spelt, and no link, however made, reaches a file outside it. A link that stays
// within the folder is followed (where the kernel can resolve below a folder: Linux 5.6 and
// later; on an older one no link is followed at all).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pollini {

class SiteRoot {
  public:
    // The folder, or nothing and the reason in *error when it is missing or no folder.
    static std::optional<SiteRoot> open(const std::filesystem::path& folder, std::string* error);
    SiteRoot(SiteRoot&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SiteRoot& operator=(SiteRoot&&) = delete;
    SiteRoot(const SiteRoot&) = delete;
    ~SiteRoot();

    // The regular file at `name` (relative, as site_file_of gives it), opened to read; -1 when
    // there is none within the folder (missing, a folder, a device or a pipe, above the folder).
    int open_file(const std::string& name) const;

    // The same, following no link at all: what open_file does where the kernel cannot resolve
    // below a folder.
    int open_file_without_links(const std::string& name) const;

  private:
    explicit SiteRoot(int fd) : fd_(fd) {}
    int regular_or_closed(int fd) const;
    int fd_ = -1;
};

}  // namespace pollini
