// The site's paths as text (which file a request names, or none) and the types of its files; the
// percent decoding that keeps a NUL out of every path and value.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/pollen/site_path.h"
#include "service/pollen/url_unescape.h"

namespace pollini {
namespace {

TEST(SitePath, NamesFilesBelowTheFolderAndNothingElse) {
    struct Case {
        std::string path;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/respirello.wasm", "respirello.wasm"},
        {"/icons/icon-192.png", "icons/icon-192.png"},
        {"/icons/", "icons/index.html"},
        {"/a b%00.png", "a b%00.png"},  // as the decoding leaves it: no such file
        {"", std::nullopt},
        {"index.html", std::nullopt},  // not absolute
        {"*", std::nullopt},
        {"/..", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/icons/../../etc/passwd", std::nullopt},
        {"/icons/..", std::nullopt},
        {"/.", std::nullopt},
        {"/./index.html", std::nullopt},
        {"//etc/passwd", std::nullopt},  // an empty segment: no way to the file system's root
        {"/icons//icon.png", std::nullopt},
        {"/a\x01.png", std::nullopt},
        {"/a\x7f", std::nullopt},
        {"/a\nb", std::nullopt},
        {"/" + std::string(256, 'a'), std::nullopt},
        {"/" + std::string(255, 'a'), std::string(255, 'a')},
        {"/" + std::string(1024, 'a'), std::nullopt},
        {"/...", "..."},  // a name like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(site_file_of(c.path), c.file);
    }
}

TEST(SitePath, TypesByTheNamesEnding) {
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"respirello.js", "text/javascript; charset=utf-8"},
        {"respirello.wasm", "application/wasm"},
        {"respirello.data", "application/octet-stream"},
        {"build-id.json", "application/json; charset=utf-8"},
        {"manifest.webmanifest", "application/manifest+json"},
        {"icons/icon-512.png", "image/png"},
        {"assets/alarm.wav", "audio/wav"},
        {"assets/tap.mp3", "audio/mpeg"},
        {"README", "application/octet-stream"},
        {".js", "application/octet-stream"},  // a hidden file's name, no ending
        {"a.js/x", "application/octet-stream"},
        {"a.JS", "application/octet-stream"},
        {"a.html.gz", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content_type_of(c.name), c.type);
    }
}

TEST(UrlUnescape, DecodesEscapesButKeepsNulEscapesAsWritten) {
    struct Case {
        std::string text, decoded;
    };
    const Case cases[] = {
        {"/index.html", "/index.html"},
        {"/%2e%2e/etc", "/../etc"},
        {"/%2E%2E%2Fetc", "/../etc"},
        {"L%4FM", "LOM"},
        {"wpt%2Cr", "wpt,r"},
        {"/index.html%00.png", "/index.html%00.png"},
        {"%00", "%00"},
        {"%2500", "%00"},  // a per cent sign, then 00: the same text, no NUL either
        {"%zz%4", "%zz%4"},
        {"%", "%"},
        {"100%", "100%"},
        {"%c3%a8", "\xc3\xa8"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        const std::size_t length = unescape_in_place(text.data());
        EXPECT_EQ(std::string(text.c_str(), length), c.decoded);
        EXPECT_EQ(std::string(text.c_str()), c.decoded);  // no NUL inside
    }
}

}  // namespace
}  // namespace pollini
