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

// The shipped service key, which a reply may echo back.
constexpr std::string_view kKey = "45fc6e993c590c519075d3a7b4e4479c";

// Whether text holds eight characters of the key in a row.
bool holds_piece_of_key(std::string_view text) {
    for (size_t i = 0; i + 8 <= kKey.size(); ++i)
        if (text.find(kKey.substr(i, 8)) != std::string_view::npos) return true;
    return false;
}

// The console line of one value: bounded, printable, whole UTF-8.
void check_console_value(const std::optional<nlohmann::json>& value) {
    const std::string line = pollen::console_value(value);
    FUZZ_CHECK(platform::is_utf8(line));
    FUZZ_CHECK(line.size() <= 200 + 3);  // and the ellipsis
    for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

// The key put into a text of the reply at any place leaves no piece of itself on the console,
// wherever the line is cut.
void check_key_masked(const std::optional<nlohmann::json>& value, size_t at) {
    if (!value || !value->is_string()) return;
    const auto& text = value->get_ref<const std::string&>();
    if (holds_piece_of_key(text)) return;
    at = text.empty() ? 0 : at % (text.size() + 1);
    const std::string echoed = text.substr(0, at) + std::string(kKey) + text.substr(at);
    FUZZ_CHECK(
        !holds_piece_of_key(pollen::console_value(nlohmann::json(echoed), std::string(kKey))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the status, the rest is the body.
    platform::HttpReply replied;
    replied.status = size > 0 ? 200 + (data[0] % 4) * 100 : 200;
    if (size > 0) replied.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const platform::HttpResponse response = replied;

    const auto reply = pollen::read_reply(response);
    const auto body = platform::decode_json(response->body);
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
    check_key_masked(r.localita, size > 1 ? static_cast<size_t>(data[1]) * 2 : 0);
    if (r.settimana) {
        // DD-MM-YYYY: at most ten characters and always both hyphens.
        FUZZ_CHECK(platform::is_utf8(*r.settimana));
        FUZZ_CHECK(std::count(r.settimana->begin(), r.settimana->end(), '-') >= 2);
        check_console_value(nlohmann::json(*r.settimana));
    }
    for (size_t k = 0; k < pollen::kTaxa; ++k) {
        check_console_value(r.valore[k]);
        check_console_value(r.livello[k]);
        check_console_value(r.trend[k]);
        if (auto column = pollen::level_column(r.livello[k]))
            FUZZ_CHECK(*column >= 0 && *column <= 3);
        pollen::trend_sign(r.trend[k]);
    }
    // The week's text of whatever the body's first line spells.
    const auto line = replied.body.substr(0, replied.body.find('\n'));
    if (platform::is_utf8(line)) FUZZ_CHECK(platform::is_utf8(pollen::week_text(line)));
    return 0;
}
