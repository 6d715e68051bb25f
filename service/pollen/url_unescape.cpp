// Percent decoding without NULs.
#include "service/pollen/url_unescape.h"

namespace pollini {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The write position never passes the read position, so no second buffer is needed. A decoded byte
// is not read again: "%2541" becomes "%41", not "A".
std::size_t unescape_in_place(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0';) {
        if (in[0] == '%' && in[1] != '\0' && in[2] != '\0') {
            const int high = hex_value(in[1]), low = hex_value(in[2]);
            // Only "%00" has both digits zero; it falls through and is copied character by
            // character.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                *out++ = static_cast<char>(high * 16 + low);
                in += 3;
                continue;
            }
        }
        *out++ = *in++;
    }
    *out = '\0';
    return static_cast<std::size_t>(out - text);
}

}  // namespace pollini
