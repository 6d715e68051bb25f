// The first bytes of a connection, judged before the HTTP library reads them. A request begins,
// after any empty lines, with its request line: a method token, one space, a target of visible
// ASCII, one space and "HTTP/" digit "." digit, then the line's end. Bytes that cannot begin such
// a line (binary data, a NUL, a line without a version) are garbage, which the library would
// either leave waiting for a line that never comes or close without an answer.
#pragma once

#include <string_view>

namespace pollini {

enum class RequestStart {
    Plausible,  // a request line, or the start of one
    Garbage,
};

RequestStart judge_request_start(std::string_view bytes);

// A character of an HTTP token (a method, a header name).
bool is_token_char(char c);
bool is_token(std::string_view text);

}  // namespace pollini
