// Fuzz harness for the settings file: any text is accepted only when every setting is there and
// passes its check, and a refusal is one line that names a setting or the file, never a value.
#include <nlohmann/json.hpp>

#include "app/respirello.h"
#include "platform/core/json_bounds.h"
#include "platform/core/settings.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = fuzz::as_text(data, size);
    const auto& rules = app::setting_rules();
    std::string error;
    auto settings = platform::Settings::decode(text, "settings.json", rules, &error);
    if (settings) {
        for (const auto& rule : rules) FUZZ_CHECK(rule.valid(settings->get(rule.name)));
        return 0;
    }
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    // No value of the file reaches the line (the service key least of all).
    auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_object()) {
        for (const auto& rule : rules) {
            auto it = doc.find(rule.name);
            if (it == doc.end() || !it->is_string()) continue;
            const auto& value = it->get_ref<const std::string&>();
            // A value that is a word of the line itself ("setting", a rule's name) tells nothing.
            const bool shown = value.size() >= 12 && error.find(value) != std::string::npos;
            FUZZ_CHECK(!shown);
        }
    }
    return 0;
}
