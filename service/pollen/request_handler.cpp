// The service's answers and its access lines.
#include "service/pollen/request_handler.h"

#include <algorithm>

#include "service/pollen/regions.h"
#include "service/pollen/request_start.h"
#include "service/pollen/weekly_report.h"

namespace pollini {

namespace {

Reply refusal(unsigned status, const std::string& error) {
    return {status, error_json(error)};
}

// A request text made safe for one log line, added to `out`: quoted, at most `limit` bytes of it,
// anything but printable ASCII written as \xHH.
void append_loggable(std::string& out, std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t shown = 0;
    for (char c : text) {
        // The limit counts bytes read, not characters written: with a limit of 10, a method of
        // binary bytes takes up to 40 characters plus the dots. A text of exactly the limit ends
        // the loop first and gets no dots.
        if (shown == limit) {
            out += "...";
            break;
        }
        // Where char is signed, bytes from 0x80 up would be negative and index kHex below its
        // start, hence the cast. The quote is escaped as well, as \x22, so a bare quote can only
        // mark the text's beginning or end.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
        ++shown;
    }
    out += '"';
}

// An absent value is written as a bare dash and an empty one as two quotes, so the line tells them
// apart.
void append_optional_field(std::string& out, std::string_view name,
                           std::optional<std::string_view> value) {
    out += name;
    out += '=';
    if (value)
        append_loggable(out, *value, 40);
    else
        out += '-';
}

}  // namespace

// The first check that fails names the refusal, so the order is part of the answer. With a valid
// method token, another path gives 404 whatever the key, and a key that is not accepted gives 403
// before the report type or the region is looked at.
Decision decide(const Request& request, const AcceptedKeys& keys) {
    auto refused = [](Refusal why) { return Decision{std::nullopt, why}; };
    if (!is_token(request.method)) return refused(Refusal::Malformed);
    if (request.path != kServicePath) return refused(Refusal::NoSuchResource);
    if (request.method != "GET") return refused(Refusal::Method);
    if (request.has_body) return refused(Refusal::Body);
    if (!request.key || request.key->empty()) return refused(Refusal::MissingKey);
    if (!keys.accepts(*request.key)) return refused(Refusal::KeyNotAccepted);
    // An absent t compares unequal to kReportType, so it is refused here without a check of its
    // own.
    if (request.t != kReportType) return refused(Refusal::ReportType);
    if (!request.loc) return refused(Refusal::MissingRegion);
    auto region = region_index(*request.loc);
    if (!region) return refused(Refusal::UnknownRegion);
    // The refusal given here is only a filler: callers must test region first.
    return Decision{region, Refusal::Malformed};
}

Reply refusal_reply(Refusal why) {
    switch (why) {
        // These two leave the switch for the final return, so each value of the enum yields a
        // reply. ReplyCache's constructor counts on that when it walks the values below Count.
        case Refusal::Malformed:
        case Refusal::Count:
            break;
        case Refusal::NoSuchResource:
            return refusal(404, "no such resource");
        case Refusal::Method:
            return refusal(405, "only GET is served");
        case Refusal::Body:
            return refusal(400, "a GET carries no body");
        case Refusal::MissingKey:
            return refusal(403, "missing service key");
        case Refusal::KeyNotAccepted:
            return refusal(403, "service key not accepted");
        case Refusal::ReportType:
            return refusal(400, "unsupported report type");
        case Refusal::MissingRegion:
            return refusal(400, "missing region code");
        case Refusal::UnknownRegion:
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
    return refusal_reply(Refusal::Malformed);
}

std::string access_line(const AccessRecord& record) {
    std::string out;
    append_access_line(out, record);
    return out;
}

void append_access_line(std::string& out, const AccessRecord& record) {
    // Put together by hand, digits and all: a line is written for every request, and the C
    // library's formatting (and gmtime_r's lock on time zones) would cost more than the answer.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(record.when);
    // Flooring rounds towards the past, so even a time before 1970 keeps its own date and a time
    // of day from 00:00:00 up, where truncation would leave a negative remainder.
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{seconds - day};
    // Digits are stored last first and read out backwards: 7 at width 2 stores 7, then 0, and adds
    // 07. Negating in unsigned arithmetic avoids overflow on the lowest value, and the buffer has
    // room for 24 digits, so width must not exceed that.
    auto digits = [&out](long long value, int width) {
        char text[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
        do {
            text[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (n < width) text[n++] = '0';
        if (negative) out += '-';
        while (n > 0) out += text[--n];
    };
    digits(static_cast<int>(ymd.year()), 4);
    out += '-';
    digits(static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    digits(static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    digits(hms.hours().count(), 2);
    out += ':';
    digits(hms.minutes().count(), 2);
    out += ':';
    digits(hms.seconds().count(), 2);
    out += "Z ";
    out += record.client;
    // The record only points to its request, which must be set and still alive when the line is
    // written.
    const Request& request = *record.request;
    out += ' ';
    append_loggable(out, request.method, 10);
    out += ' ';
    append_loggable(out, request.path, 80);
    out += ' ';
    append_optional_field(out, "loc", request.loc);
    out += ' ';
    append_optional_field(out, "t", request.t);
    out += ' ';
    digits(record.status, 1);
    out += ' ';
    digits(static_cast<long long>(record.bytes), 1);
    out += ' ';
    // Milliseconds with two decimals, rounded to the nearest hundredth.
    const long long hundredths = (std::max<long long>(0, record.took.count()) + 5) / 10;
    // 1235 microseconds become 124 hundredths, split into 1 and 24 and printed as 1.24ms. Width 2
    // keeps the zero in 1.05, and a negative duration prints as 0.00.
    digits(hundredths / 100, 1);
    out += '.';
    digits(hundredths % 100, 2);
    out += "ms\n";
}

}  // namespace pollini
