/*
 * Keeps pictures as raw pixels, four bytes each, in a folder, so that a later load can read them
 * back at the same size. save writes a header, the source's path and the rows to a temporary file,
 * renames it into place and prunes the folder. load finds the copy by a name made from the same
 * path and size, and takes it only if the header, the path and the file's length agree with the
 * source as it is now. A failure only means that there is no copy: load returns false and save
 * returns quietly.
 */
#include "platform/backend/decoded_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr char kMagic[8] = {'R', 'S', 'P', 'X', 'C', 'O', 'P', '1'};
constexpr int kLargestSide = 16384;

// What a copy says of itself and of the file it came from.
struct Header {
    // The struct is written and read as raw bytes, so the order and size of its fields are the
    // file format: 8 + 4 * 4 + 3 * 8 = 48 bytes.
    char magic[8];
    int32_t width, height;
    int32_t alpha;
    int32_t name_bytes;  // the source's path follows the header, then the pixels
    uint64_t source_bytes;
    int64_t source_seconds, source_nanoseconds;
};

bool source_stamp(const std::filesystem::path& file, Header* h) {
    struct stat st {};
    // A folder, device or missing file has no stamp, so it is neither saved nor loaded.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    h->source_bytes = static_cast<uint64_t>(st.st_size);
    h->source_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    h->source_nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return true;
}

bool read_all(int fd, void* out, size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        // read may give less than asked, hence the loop; an end of file before n bytes is a
        // failure.
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void* in, size_t n) {
    const auto* p = static_cast<const char*>(in);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// FNV-1a of the path and the size: the copy's file name.
std::string name_of(const std::string& path, int width, int height) {
    // Two paths may share a hash. load compares the path stored in the copy, so a clash costs a
    // miss and does not show the wrong picture.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(path.data(), path.size());
    mix(&width, sizeof width);
    mix(&height, sizeof height);
    char name[40];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(h), width,
                  height);
    return name;
}

// Keeps the folder to the newest copies.
void prune(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // Also passes over temporary files still being written, whose extension begins with .tmp-.
        if (entry.path().extension() != ".px") continue;
        auto when = entry.last_write_time(ec);
        if (!ec) copies.emplace_back(when, entry.path());
    }
    if (copies.size() <= DecodedCopies::kMostCopies) return;
    // Pairs sort by time first, so the oldest copies lead and are removed. Loading does not renew
    // a copy's time, so one in frequent use can go too.
    std::sort(copies.begin(), copies.end());
    for (size_t i = 0; i + DecodedCopies::kMostCopies < copies.size(); ++i)
        std::filesystem::remove(copies[i].second, ec);
}

}  // namespace

std::filesystem::path DecodedCopies::copy_path(const std::filesystem::path& file, int width,
                                               int height) const {
    return folder_ / name_of(file.string(), width, height);
}

// sink is asked for memory only after all checks have passed, with the size stored in the copy,
// and may refuse with null. A read that fails later leaves that memory partly filled; *alpha is
// set only on success.
bool DecodedCopies::load(const std::filesystem::path& file, int width, int height,
                         const PixelSink& sink, bool* alpha) const {
    Header now{};
    if (!source_stamp(file, &now)) return false;
    const int fd = ::open(copy_path(file, width, height).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Header h{};
    const std::string path = file.string();
    std::string name(path.size(), '\0');
    // The order matters: name was sized from path, so the stored path is read only once name_bytes
    // is known to equal that size. A side may differ by one pixel from the one asked for: 101
    // serves for 100, 102 does not.
    bool ok = read_all(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
              std::abs(h.width - width) <= 1 && std::abs(h.height - height) <= 1 && h.width > 0 &&
              h.height > 0 && (h.alpha == 0 || h.alpha == 1) &&
              h.source_bytes == now.source_bytes && h.source_seconds == now.source_seconds &&
              h.source_nanoseconds == now.source_nanoseconds &&
              h.name_bytes == static_cast<int32_t>(path.size()) &&
              read_all(fd, name.data(), name.size()) && name == path;
    struct stat st {};
    const auto rows = static_cast<size_t>(h.width) * 4;
    // The length must be exact, so a cut-off copy is refused before sink is called. A 100 by 50
    // copy has 48 bytes, the path, then 400 * 50 = 20000.
    ok = ok && ::fstat(fd, &st) == 0 &&
         static_cast<uint64_t>(st.st_size) ==
             sizeof h + path.size() + rows * static_cast<size_t>(h.height);
    unsigned char* out = nullptr;
    int pitch = 0;
    if (ok) out = sink(h.width, h.height, h.alpha == 1, &pitch);
    ok = ok && out != nullptr;
    // Rows lie in the file without padding, so one read does when the memory has none either;
    // otherwise each row goes to its own pitch.
    if (ok && pitch == static_cast<int>(rows)) {
        ok = read_all(fd, out, rows * static_cast<size_t>(h.height));
    } else {
        for (int y = 0; ok && y < h.height; ++y)
            ok = read_all(fd, out + static_cast<ptrdiff_t>(y) * pitch, rows);
    }
    ::close(fd);
    if (ok) *alpha = h.alpha == 1;
    return ok;
}

void DecodedCopies::save(const std::filesystem::path& file, int width, int height,
                         const Rows& r) const {
    if (r.w <= 0 || r.h <= 0 || r.w > kLargestSide || r.h > kLargestSide) return;
    // The same tolerance as in load, which would refuse a copy further off.
    if (std::abs(r.w - width) > 1 || std::abs(r.h - height) > 1) return;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = r.w;
    h.height = r.h;
    h.alpha = r.alpha ? 1 : 0;
    const std::string path = file.string();
    h.name_bytes = static_cast<int32_t>(path.size());
    if (!source_stamp(file, &h)) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path target = copy_path(file, width, height);
    // Beside the target, so the rename stays within one file system and replaces the copy in one
    // step: a reader meets the old copy or the new one, not half of one.
    std::string temp = target.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    bool ok = write_all(fd, &h, sizeof h) && write_all(fd, path.data(), path.size());
    const auto rows = static_cast<size_t>(r.w) * 4;
    for (int y = 0; ok && y < r.h; ++y)
        ok = write_all(
            fd, static_cast<const unsigned char*>(r.pixels) + static_cast<ptrdiff_t>(y) * r.pitch,
            rows);
    // close comes first in the expression so that it runs even after a failed write; it can itself
    // report a write error.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return;
    }
    prune(folder_);
}

}  // namespace platform
