// What the service answers to one request, apart from HTTP itself: the weekly report of the
// region, or a refusal as {"success": false, "error": ...} with its status (400 for a method that
// is no HTTP token, for garbage where a request should begin and for a GET that carries a body,
// 403 for a missing or wrong key, 400 for another report type or no region code, 404 for an
// unknown region or path, 405 for another method). Also the access line written for every
// request, which never holds the key.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/civil_date.h"

namespace pollini {

inline constexpr std::string_view kServicePath = "/floravento/service";
inline constexpr std::string_view kReportType = "wpt,r";

struct Request {
    std::string_view method;
    std::string_view path;
    // The query parameters, decoded; nothing when the request has no such parameter.
    std::optional<std::string_view> loc, key, t;
    bool has_body = false;  // a Content-Length other than 0, or a Transfer-Encoding
};

struct Reply {
    unsigned status;
    std::string body;
};

Reply answer(const Request& request, const AcceptedKeys& keys, Date today);

// Every way a request is refused, each with its status and text.
enum class Refusal {
    Malformed,       // 400: a method that is no HTTP token, garbage where a request begins
    NoSuchResource,  // 404: another path
    Method,          // 405: another method than GET
    Body,            // 400: a GET that carries a body
    MissingKey,      // 403
    KeyNotAccepted,  // 403
    ReportType,      // 400: another t than wpt,r
    MissingRegion,   // 400
    UnknownRegion,   // 404
    Count
};
Reply refusal_reply(Refusal refusal);

// What decides a request's answer, apart from the date: the region whose report it gets, or why
// it is refused.
struct Decision {
    std::optional<std::size_t> region;
    Refusal refusal = Refusal::Malformed;  // when there is no region
};
Decision decide(const Request& request, const AcceptedKeys& keys);

// The answer to bytes that cannot begin a request.
Reply garbage_refusal();

struct AccessRecord {
    std::chrono::system_clock::time_point when;
    std::string_view client;
    const Request* request;
    unsigned status;
    std::size_t bytes;
    std::chrono::microseconds took;
};

// One line, newline included: time (UTC), client, method, path, loc and t (quoted, control and
// non-ASCII bytes escaped, long texts cut), status, body bytes, time taken.
std::string access_line(const AccessRecord& record);
// The same line added to `out` (a buffer kept from line to line costs no allocation).
void append_access_line(std::string& out, const AccessRecord& record);

}  // namespace pollini
