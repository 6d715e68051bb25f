// Fuzz harness for a remote push message as the channel hands it over: a text, a line break, and
// its data as JSON text (or none). A message either is refused at the door, saying why, or reaches
// the app's handler within the door's bounds, and the alert the app makes of it is whole UTF-8.
#include "app/push_handler.h"
#include "platform/automation/arguments.h"
#include "platform/core/json_bounds.h"
#include "platform/notify/push_client.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzz::as_text(data, size);
    const auto cut = input.find('\n');
    const std::string text(input.substr(0, cut));
    std::optional<nlohmann::json> extra;
    if (cut != std::string_view::npos) {
        auto parsed = platform::parse_json(input.substr(cut + 1));
        if (!parsed) {
            FUZZ_CHECK(!parsed.error().empty());
            return 0;
        }
        extra = std::move(*parsed);
    }

    platform::PushClient push;
    int handled = 0;
    std::optional<std::string> refused;
    push.init(
        "00000000-0000-0000-0000-000000000000", "000000000000",
        [&](const std::string& t, const std::optional<nlohmann::json>& d, bool foreground) {
            ++handled;
            FUZZ_CHECK(foreground);
            FUZZ_CHECK(t.size() <= platform::PushClient::kTextLimit);
            FUZZ_CHECK(platform::is_utf8(t));
            FUZZ_CHECK(!d || !d->is_null());
            if (d) {
                FUZZ_CHECK(!platform::json_outside(*d, platform::PushClient::kDataBounds));
                FUZZ_CHECK(platform::dump_json(*d).size() <= platform::PushClient::kTextLimit);
            }
            if (auto alert = app::alert_for_push(t, d)) {
                FUZZ_CHECK(platform::is_utf8(alert->title));
                FUZZ_CHECK(platform::is_utf8(alert->message));
            }
        });
    push.on_refused = [&](const std::string& why) { refused = why; };
    const bool delivered = push.deliver(text, extra);
    FUZZ_CHECK(delivered == (handled == 1));
    FUZZ_CHECK(delivered != refused.has_value());
    FUZZ_CHECK(delivered == !platform::PushClient::refusal(text, extra).has_value());
    return 0;
}
