// Content coding and entity tags.
#include "service/pollen/http_coding.h"

#include <zlib.h>

#include <climits>

namespace pollini {

namespace {

// Returns a view into the caller's text, so it lives no longer than that text. Blank or empty text
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    const char* space = " \t";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    // For " gzip ", first is 1 and last is 4, so 4 characters are kept.
    return text.substr(first, last - first + 1);
}

// Folds only A to Z, so the result does not depend on the locale. The size check also keeps b[i]
// in range.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Whether the parameters' q-value is above 0 (none: 1). A q-value is "0" or "1", optionally
// followed by "." and up to three digits (only zeros after a 1); a malformed one counts as 0.
bool q_above_zero(std::string_view parameters) {
    // Parameters other than q are passed over, and the first q decides. After the last one the
    // rest is set empty, which ends the loop.
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        parameters = semicolon == std::string_view::npos ? std::string_view()
                                                         : parameters.substr(semicolon + 1);
        if (parameter.size() < 2 || !same_letters(parameter.substr(0, 2), "q=")) continue;
        const std::string_view value = parameter.substr(2);
        if (value.empty() || (value[0] != '0' && value[0] != '1')) return false;
        std::string_view decimals;
        if (value.size() > 1) {
            // The longest form taken is "0.125", 5 characters; "0.1234" and "10" are malformed.
            if (value[1] != '.' || value.size() > 5) return false;
            decimals = value.substr(2);
        }
        bool nonzero = false;
        for (char c : decimals) {
            if (c < '0' || c > '9') return false;
            nonzero |= c != '0';
        }
        // With a leading 1, "1.000" passes and "1.001" is malformed; with a leading 0, "0.001"
        // passes and "0.000" does not.
        if (value[0] == '1') return !nonzero;
        return nonzero;
    }
    return true;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
    // Unset means not listed, which differs from listed with q=0: "gzip;q=0, *" gives false,
    // because gzip's own entry outranks "*". If a coding is repeated, the last one counts.
    std::optional<bool> gzip_listed, any_listed;
    while (!accept_encoding.empty()) {
        const auto comma = accept_encoding.find(',');
        const std::string_view item = accept_encoding.substr(0, comma);
        accept_encoding = comma == std::string_view::npos ? std::string_view()
                                                          : accept_encoding.substr(comma + 1);
        const auto semicolon = item.find(';');
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        const std::string_view parameters =
            semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
        if (same_letters(coding, "gzip") || same_letters(coding, "x-gzip"))
            gzip_listed = q_above_zero(parameters);
        else if (coding == "*")
            any_listed = q_above_zero(parameters);
    }
    if (gzip_listed) return *gzip_listed;
    return any_listed.value_or(false);
}

bool none_match_names(std::string_view if_none_match, std::string_view etag) {
    // The "W/" is dropped from both sides, so W/"a" in the list matches an etag of "a".
    auto opaque = [](std::string_view tag) {
        tag = trimmed(tag);
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        return tag;
    };
    const std::string_view wanted = opaque(etag);
    // Must come before the loop, where a bare * would fail the test for quotes.
    if (trimmed(if_none_match) == "*") return true;
    // Entity tags hold no commas, so the list splits at them.
    while (!if_none_match.empty()) {
        const auto comma = if_none_match.find(',');
        const std::string_view tag = opaque(if_none_match.substr(0, comma));
        if_none_match =
            comma == std::string_view::npos ? std::string_view() : if_none_match.substr(comma + 1);
        // The size test keeps out a lone quote mark, which is its own front and back.
        if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' && tag == wanted)
            return true;
    }
    return false;
}

std::optional<std::string> gzip(std::string_view bytes) {
    // zlib counts avail_in and avail_out in uInt; stopping at half its range leaves room for the
    // output bound, which is larger than the input.
    if (bytes.size() > UINT_MAX / 2) return std::nullopt;
    z_stream stream{};
    // 15 bits of window, and 16 more for gzip's header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return std::nullopt;
    // deflateBound allows for the gzip wrapper set above, so a single Z_FINISH call has room to
    // end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t written = out.size() - stream.avail_out;
    // Frees zlib's state before the status is looked at, so the failure return does not leak it.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace pollini
