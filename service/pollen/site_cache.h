// The site's files as the service keeps them: each read once, with its gzip coding made once when
// it saves enough, its entity tags, and what the HTTP side prepared from each form (a response it
// queues as it is), until the file on disk changes (another file, size or modification time).
// Shared by every thread of the service under one lock, held only to look a file up or keep it:
// the reading and compressing happen outside it. Bounded: a file over kMostKeptFile, or one that
// would take the kept bytes over kMostKeptBytes, is not kept (the HTTP side sends it from its file,
// uncompressed).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pollini {

inline constexpr std::size_t kMostKeptFile = std::size_t{64} * 1024 * 1024;
inline constexpr std::size_t kMostKeptBytes = std::size_t{512} * 1024 * 1024;

// The identity of a file's content as the file system tells it, without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified_ns = 0;
    static FileStamp of(const struct stat& st);
    bool operator==(const FileStamp&) const = default;
};

// An entity tag for a file that is not kept, from its stamp alone.
std::string stamp_etag(const FileStamp& stamp);

struct SiteFile {
    enum Form { Plain, Gzipped, PlainUnchanged, GzippedUnchanged, FormCount };
    FileStamp stamp;
    std::string_view type;
    std::string body;
    std::string gzipped;  // empty when gzip saves too little
    std::string etag, gzip_etag;
    // What the HTTP side made of each form (the 304 replies have no body), released with it.
    std::array<std::shared_ptr<void>, FormCount> prepared;
};

class SiteCache {
  public:
    // What the HTTP side makes of a form of a file, and how it lets it go.
    using Prepare = std::function<void*(const SiteFile&, SiteFile::Form)>;
    using Release = std::function<void(void*)>;

    SiteCache(Prepare prepare, Release release);

    // The kept form of the file `name`, open at `fd` with this stamp: the one kept when it still
    // matches, else read and kept afresh. Nothing when the file is not to be kept (too large, the
    // bound reached) or cannot be read.
    std::shared_ptr<const SiteFile> file(const std::string& name, int fd, const FileStamp& stamp);

    std::size_t files_read() const;
    std::size_t kept_bytes() const;

  private:
    std::shared_ptr<const SiteFile> make(int fd, const std::string& name, const FileStamp& stamp);

    Prepare prepare_;
    Release release_;
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<const SiteFile>, std::less<>> files_;
    std::size_t kept_bytes_ = 0;
    std::size_t files_read_ = 0;
};

}  // namespace pollini
