// Which file of the site a request's path names, judged on its text alone (the path as the HTTP
// library decoded it): "/" and a path ending in "/" name that folder's index.html; a path with an
// empty, "." or ".." segment, a control byte, or a segment over 255 bytes names nothing, so no
// spelling of a path reaches above the site's folder. What the file system then allows (links,
// folders, other kinds of file) is site_root.h's to judge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pollini {

// The file's name relative to the site's folder ("index.html", "assets/x.png"), or nothing.
std::optional<std::string> site_file_of(std::string_view path);

// The Content-Type of a file by its name's ending; application/octet-stream for any other.
std::string_view content_type_of(std::string_view name);

}  // namespace pollini
