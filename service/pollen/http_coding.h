// The parts of HTTP the site's replies need beyond the library: whether a client takes gzip
// (Accept-Encoding, with its q-values), whether its If-None-Match names the reply's entity tag,
// and the gzip coding itself (zlib).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pollini {

// Accept-Encoding's value: gzip (or x-gzip) listed with a q above 0, or "*" above 0 when gzip is
// not listed. No header (an empty value) takes none.
bool accepts_gzip(std::string_view accept_encoding);

// If-None-Match's value: "*", or a list of entity tags of which one equals `etag` (a quoted tag,
// "\"...\""), compared weakly (a W/ prefix on either side is ignored).
bool none_match_names(std::string_view if_none_match, std::string_view etag);

// The bytes in gzip's format at zlib's best compression; nothing only when zlib fails.
std::optional<std::string> gzip(std::string_view bytes);

}  // namespace pollini
