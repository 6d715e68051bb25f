// Fuzz harness for the device's notification store: any file text decodes to nothing or to a
// record within the fields' ranges that writes back and reads again as itself, text for text.
#include "platform/notify/notification_store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/notification_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto state = platform::decode_notifications(text);
    if (!state) return 0;
    FUZZ_CHECK(state->next_handle >= 1 && state->next_handle <= platform::kHandleMax + 1);
    FUZZ_CHECK(!state->badge || platform::badge_in_range(*state->badge));
    for (const auto& n : state->pending) {
        FUZZ_CHECK(n.handle < state->next_handle);
        FUZZ_CHECK(platform::instant_in_range(n.due));
        FUZZ_CHECK(!platform::payload_outside(n.payload));
    }
    for (const auto& d : state->delivered) {
        FUZZ_CHECK(d.notification.handle < state->next_handle);
        FUZZ_CHECK(platform::instant_in_range(d.delivered_at));
        FUZZ_CHECK(!platform::payload_outside(d.notification.payload));
    }
    const std::string written = platform::encode_notifications(*state);
    auto back = platform::decode_notifications(written);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(fuzz::same_notifications(*state, *back));
    FUZZ_CHECK(platform::encode_notifications(*back) == written);
    return 0;
}
