// Fuzz harness for the JSON decoding of everything that comes from the network: any text gives a
// value or nothing, a value never nests deeper than the limit, prints, reads back as itself, and
// the checked accessors stay inside it.
#include <cmath>

#include "platform/core/json_bounds.h"
#include "platform/net/json.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kDepth = 16;

// Whether the value holds a number JSON cannot spell (an infinity or NaN).
bool holds_non_finite(const nlohmann::json& doc) {
    std::vector<const nlohmann::json*> todo{&doc};
    while (!todo.empty()) {
        const auto* v = todo.back();
        todo.pop_back();
        if (v->is_number_float() && !std::isfinite(v->get<double>())) return true;
        if (v->is_structured())
            for (const auto& item : *v) todo.push_back(&item);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = fuzz::as_text(data, size);
    const platform::JsonLimits limits{size_t{64} * 1024, kDepth};
    auto value = platform::decode_json(text, limits);
    FUZZ_CHECK(!value || platform::json_depth_within(text, kDepth));
    if (!value) return 0;
    // Within the depth, whatever the text's brackets looked like.
    const auto outside =
        platform::json_outside(*value, {static_cast<size_t>(kDepth), size_t{1} << 30});
    FUZZ_CHECK(!outside || outside->find("nested") == std::string::npos);
    FUZZ_CHECK(!holds_non_finite(*value));
    const std::string printed = platform::dump_json(*value);
    auto again = platform::decode_json(printed, {printed.size(), kDepth});
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
    // The accessors give nothing past the end and the members that are there.
    FUZZ_CHECK(platform::json_element(*value, value->is_array() ? value->size() : 0) == nullptr);
    if (value->is_object())
        for (auto it = value->begin(); it != value->end(); ++it)
            FUZZ_CHECK(platform::json_member(*value, it.key()) != nullptr);
    return 0;
}
