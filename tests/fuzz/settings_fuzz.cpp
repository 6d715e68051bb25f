// Fuzz harness for the settings file: any text is accepted only when every setting is there and
// passes its check, and a refusal is one line that names a setting or the file, never a value.
#include "app/respirello.h"
#include "platform/core/settings.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = fuzz::as_text(data, size);
    const auto& rules = app::setting_rules();
    auto settings = platform::Settings::decode(text, "settings.json", rules);
    if (settings) {
        for (const auto& rule : rules) FUZZ_CHECK(rule.valid(settings->get(rule.name)));
        return 0;
    }
    const std::string& error = settings.error();
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    // The line is one of the few the settings say, naming the file or a setting and what it
    // expects; so no value of the file reaches it (the service key least of all).
    bool known = error == "the settings file settings.json is not a JSON object";
    for (const auto& rule : rules) {
        const std::string expected = " (expected " + rule.expected + ")";
        known = known ||
                error == "setting '" + rule.name + "' is missing from settings.json" + expected ||
                error == "setting '" + rule.name + "' in settings.json is malformed" + expected;
    }
    FUZZ_CHECK(known);
    return 0;
}
