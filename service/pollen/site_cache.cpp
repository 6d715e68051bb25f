// Keeping the site's files.
#include "service/pollen/site_cache.h"

#include <zlib.h>

#include <cstdio>

#include "service/pollen/http_coding.h"
#include "service/pollen/site_path.h"
#include "service/pollen/small_file.h"

namespace pollini {

namespace {

// gzip is kept when it saves at least a sixteenth of the file and 256 bytes: pictures, sounds
// and other files compressed already are sent as they are.
bool worth_keeping(std::size_t plain, std::size_t gzipped) {
    // The saving must cover both terms. For a file of 16000 bytes the limit is 16000 - 1000 - 256
    // = 14744 gzipped bytes, and a file of 272 bytes or fewer cannot pass at all, since 17 + 256
    // is already 273.
    return gzipped + plain / 16 + 256 <= plain;
}

// The tag is the length in hex, the CRC-32 as eight hex digits and the suffix, all inside the
// quotes an entity tag needs: a body of 4096 bytes gives a tag starting "1000-. The suffix keeps
// the plain and gzip forms apart, as both are tagged from the plain bytes.
std::string content_etag(std::string_view body, const char* suffix) {
    // The inner call with Z_NULL yields zlib's starting value. The cast to uInt loses nothing,
    // because make reads at most kMostKeptFile bytes.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    char text[64];
    std::snprintf(text, sizeof text, "\"%zx-%08lx%s\"", body.size(), crc, suffix);
    return text;
}

}  // namespace

FileStamp FileStamp::of(const struct stat& st) {
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005 and two writes
    // within the same second can still differ.
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string stamp_etag(const FileStamp& stamp) {
    char text[80];
    // The leading m is no hex digit, so this tag can never equal one from content_etag, which
    // starts with the length in hex.
    std::snprintf(text, sizeof text, "\"m%llx-%llx-%llx\"",
                  static_cast<unsigned long long>(stamp.size),
                  static_cast<unsigned long long>(stamp.modified_ns),
                  static_cast<unsigned long long>(stamp.inode));
    return text;
}

SiteCache::SiteCache(Prepare prepare, Release release)
    : prepare_(std::move(prepare)), release_(std::move(release)) {}

std::size_t SiteCache::files_read() const {
    std::lock_guard guard(lock_);
    return files_read_;
}

std::size_t SiteCache::kept_bytes() const {
    std::lock_guard guard(lock_);
    return kept_bytes_;
}

// Runs without the lock, so it touches no shared member except the two callbacks, which stay as
// the constructor set them. Null means that nothing may be kept, and leaves fd open for the
// caller.
std::shared_ptr<const SiteFile> SiteCache::make(int fd, const std::string& name,
                                                const FileStamp& stamp) {
    std::string why;
    auto body = read_open_file(fd, kMostKeptFile, &why);
    // A length other than the stamp's means the file changed after fstat; keeping it would file
    // new bytes under an old identity.
    if (!body || static_cast<off_t>(body->size()) != stamp.size) return nullptr;
    auto file = std::make_shared<SiteFile>();
    file->stamp = stamp;
    file->type = content_type_of(name);
    file->etag = content_etag(*body, "");
    if (auto coded = gzip(*body); coded && worth_keeping(body->size(), coded->size())) {
        file->gzipped = std::move(*coded);
        file->gzip_etag = content_etag(*body, "-gz");
    }
    file->body = std::move(*body);
    // Preparing comes after both strings have their final content, because prepare_form builds
    // responses that point into them. Without a gzip coding its two forms stay null, and answer
    // does not choose them.
    for (int form = 0; form < SiteFile::FormCount; ++form) {
        const auto f = static_cast<SiteFile::Form>(form);
        if (file->gzipped.empty() && (f == SiteFile::Gzipped || f == SiteFile::GzippedUnchanged))
            continue;
        void* made = prepare_(*file, f);
        if (!made) return nullptr;
        // The deleter owns a copy of release_, so it does not depend on the cache still existing.
        // If a later form fails, the ones already made are released along with the file.
        file->prepared[static_cast<std::size_t>(form)] =
            std::shared_ptr<void>(made, [release = release_](void* p) { release(p); });
    }
    return file;
}

std::shared_ptr<const SiteFile> SiteCache::file(const std::string& name, int fd,
                                                const FileStamp& stamp) {
    // The negative test comes first: cast to an unsigned type, a negative size would become a huge
    // one.
    if (stamp.size < 0 || static_cast<std::size_t>(stamp.size) > kMostKeptFile) return nullptr;
    {
        std::lock_guard guard(lock_);
        auto found = files_.find(name);
        if (found != files_.end() && found->second->stamp == stamp) return found->second;
        // An outdated entry of the same name is about to be replaced, so its bytes do not count.
        // With 500 MiB kept, 20 of them in the old entry, a new file of 15 MiB is judged as 480 +
        // 30 = 510 and goes on.
        const std::size_t others =
            kept_bytes_ - (found == files_.end()
                               ? 0
                               : found->second->body.size() + found->second->gzipped.size());
        // The file and its gzip coding, at most its own size again.
        if (others + 2 * static_cast<std::size_t>(stamp.size) > kMostKeptBytes) return nullptr;
    }
    auto made = make(fd, name, stamp);
    if (!made) return nullptr;
    std::lock_guard guard(lock_);
    ++files_read_;
    // Looked up afresh, since the lock was released during the reading and another thread may have
    // added or replaced this very name.
    auto found = files_.find(name);
    const std::size_t replaced =
        found == files_.end() ? 0 : found->second->body.size() + found->second->gzipped.size();
    const std::size_t size = made->body.size() + made->gzipped.size();
    // Another thread may have kept files meanwhile: this one is kept only within the bound still.
    if (kept_bytes_ - replaced + size > kMostKeptBytes) return made;
    kept_bytes_ = kept_bytes_ - replaced + size;
    files_[name] = made;
    return made;
}

}  // namespace pollini
