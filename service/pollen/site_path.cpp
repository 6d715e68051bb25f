// The site's paths and the types of its files.
#include "service/pollen/site_path.h"

#include <array>
#include <utility>

namespace pollini {

namespace {

constexpr std::size_t kMostPath = 1024;
// Counted in bytes, not characters; 255 is also the usual Linux limit for one file name.
constexpr std::size_t kMostSegment = 255;
constexpr std::string_view kIndex = "index.html";

bool good_segment(std::string_view segment) {
    if (segment.empty() || segment == "." || segment == ".." || segment.size() > kMostSegment)
        return false;
    for (char c : segment) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // bytes without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> site_file_of(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.size() > kMostPath) return std::nullopt;
    std::string name(path.substr(1));
    // "/" becomes "index.html" and "/maps/" becomes "maps/index.html". "/maps" stays as it is, and
    // if that is a folder SiteRoot refuses it later.
    if (name.empty() || name.back() == '/') name += kIndex;
    std::string_view rest = name;
    // Checks each segment between slashes, the last one included. "//" has become "/index.html" by
    // now, so its first segment is empty and the path is refused.
    while (true) {
        const std::size_t slash = rest.find('/');
        if (!good_segment(rest.substr(0, slash))) return std::nullopt;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return name;
}

std::string_view content_type_of(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".sqlite", "application/vnd.sqlite3"},
    }};
    // Only the part after the last slash is searched, so the dot in "v1.2/readme" is not taken for
    // the start of an ending.
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // A dot in first place marks a hidden file, not an ending: ".html" gets the default type.
    if (dot != std::string_view::npos && dot > 0) {
        const std::string_view ending = base.substr(dot);
        // The comparison is exact and case counts, so "a.png" is an image while "a.PNG" falls
        // through to the default.
        for (const auto& [suffix, type] : kTypes)
            if (ending == suffix) return type;
    }
    return "application/octet-stream";
}

}  // namespace pollini
