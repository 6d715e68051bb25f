// The service's answers and its access lines.
#include "service/pollen/request_handler.h"

#include <cstdio>
#include <ctime>

#include "service/pollen/regions.h"
#include "service/pollen/request_start.h"
#include "service/pollen/weekly_report.h"

namespace pollini {

namespace {

Reply refusal(unsigned status, const std::string& error) {
    return {status, error_json(error)};
}

// A request text made safe for one log line: quoted, at most `limit` bytes of it, anything but
// printable ASCII written as \xHH.
std::string loggable(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::size_t shown = 0;
    for (char c : text) {
        if (shown == limit) {
            out += "...";
            break;
        }
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
        ++shown;
    }
    return out + "\"";
}

std::string optional_field(std::string_view name, std::optional<std::string_view> value) {
    return std::string(name) + "=" + (value ? loggable(*value, 40) : std::string("-"));
}

}  // namespace

Decision decide(const Request& request, const AcceptedKeys& keys) {
    auto refused = [](Refusal why) { return Decision{std::nullopt, why}; };
    if (!is_token(request.method)) return refused(Refusal::malformed);
    if (request.path != kServicePath) return refused(Refusal::no_such_resource);
    if (request.method != "GET") return refused(Refusal::method);
    if (request.has_body) return refused(Refusal::body);
    if (!request.key || request.key->empty()) return refused(Refusal::missing_key);
    if (!keys.accepts(*request.key)) return refused(Refusal::key_not_accepted);
    if (request.t != kReportType) return refused(Refusal::report_type);
    if (!request.loc) return refused(Refusal::missing_region);
    auto region = region_index(*request.loc);
    if (!region) return refused(Refusal::unknown_region);
    return Decision{region, Refusal::malformed};
}

Reply refusal_reply(Refusal why) {
    switch (why) {
        case Refusal::malformed:
        case Refusal::count:
            break;
        case Refusal::no_such_resource:
            return refusal(404, "no such resource");
        case Refusal::method:
            return refusal(405, "only GET is served");
        case Refusal::body:
            return refusal(400, "a GET carries no body");
        case Refusal::missing_key:
            return refusal(403, "missing service key");
        case Refusal::key_not_accepted:
            return refusal(403, "service key not accepted");
        case Refusal::report_type:
            return refusal(400, "unsupported report type");
        case Refusal::missing_region:
            return refusal(400, "missing region code");
        case Refusal::unknown_region:
            return refusal(404, "unknown region code");
    }
    return refusal(400, "malformed request");
}

Reply answer(const Request& request, const AcceptedKeys& keys, Date today) {
    const Decision d = decide(request, keys);
    if (!d.region) return refusal_reply(d.refusal);
    return {200, report_json(weekly_report(*d.region, today))};
}

Reply garbage_refusal() {
    return refusal_reply(Refusal::malformed);
}

std::string access_line(const AccessRecord& record) {
    // The civil time by the calendar's arithmetic: gmtime_r would take the C library's lock on
    // time zones for every line, which threads answering at once wait for.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(record.when);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{seconds - day};
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    const Request& request = *record.request;
    char tail[64];
    std::snprintf(tail, sizeof tail, " %u %zu %.2fms\n", record.status, record.bytes,
                  static_cast<double>(record.took.count()) / 1000.0);
    return std::string(when) + " " + std::string(record.client) + " " +
           loggable(request.method, 10) + " " + loggable(request.path, 80) + " " +
           optional_field("loc", request.loc) + " " + optional_field("t", request.t) + tail;
}

}  // namespace pollini
