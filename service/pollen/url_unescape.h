// How the service decodes the percent escapes of a request's path and of its query's names and
// values: as the HTTP library does, except that "%00" stays as it is written, since the library
// hands the path on as a C string and a NUL in it would cut it short ("/index.html%00.png" would
// name index.html). A path or value with "%00" therefore names nothing there is.
#pragma once

#include <cstddef>

namespace pollini {

// Decodes `text` in place (it only shrinks) and returns its new length.
std::size_t unescape_in_place(char* text);

}  // namespace pollini
