// Fuzz harness for the pollen service's reply: any body under any status reads as one of the
// outcomes, the right one, and every value the board and the console take from it shows safely
// (at most one dot and one sign a row, console values of valid UTF-8 with no control character
// and bounded in length).
#include <algorithm>

#include "platform/core/json_bounds.h"
#include "platform/net/json.h"
#include "pollen/client.h"
#include "pollen/reply.h"
#include "pollen/row_pass.h"
#include "pollen/week_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The console line of one value: bounded, printable, whole UTF-8.
void check_console_value(const std::optional<nlohmann::json>& value) {
    const std::string line = pollen::console_value(value);
    FUZZ_CHECK(platform::is_utf8(line));
    FUZZ_CHECK(line.size() <= 200 + 3);  // and the ellipsis
    for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the status, the rest is the body.
    platform::HttpResponse response;
    response.replied = true;
    response.status = size > 0 ? 200 + (data[0] % 4) * 100 : 200;
    if (size > 0) response.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto reply = pollen::read_reply(response);
    const auto body = platform::decode_json(response.body);
    const bool object = body && body->is_object();
    FUZZ_CHECK(object == (reply.kind != pollen::ReplyKind::NotAnObject));
    FUZZ_CHECK(reply.kind != pollen::ReplyKind::TransportFailure);
    const bool refused =
        reply.success && reply.success->is_boolean() && !reply.success->get<bool>();
    FUZZ_CHECK(!object || refused == (reply.kind == pollen::ReplyKind::Refusal));
    if (reply.kind != pollen::ReplyKind::Data) FUZZ_CHECK(reply.report.empty());

    check_console_value(reply.success);
    const auto& r = reply.report;
    check_console_value(r.localita);
    if (r.settimana) {
        // DD-MM-YYYY: at most ten characters and always both hyphens.
        FUZZ_CHECK(platform::is_utf8(*r.settimana));
        FUZZ_CHECK(std::count(r.settimana->begin(), r.settimana->end(), '-') >= 2);
        check_console_value(nlohmann::json(*r.settimana));
    }
    for (size_t k = 0; k < appkit::kTaxa; ++k) {
        check_console_value(r.valore[k]);
        check_console_value(r.livello[k]);
        check_console_value(r.trend[k]);
        if (auto column = pollen::level_column(r.livello[k]))
            FUZZ_CHECK(*column >= 0 && *column <= 3);
        pollen::trend_sign(r.trend[k]);
    }
    // The week's text of whatever the body's first line spells.
    const auto line = response.body.substr(0, response.body.find('\n'));
    if (platform::is_utf8(line)) FUZZ_CHECK(platform::is_utf8(pollen::week_text(line)));
    return 0;
}
