/*
 * Turns the text of a settings file into a map of checked values. Loading reads the file within
 * the size limit and passes its text to the decoder, which stops at the first rule not met. Names
 * without a rule are ignored and never reach the map, while values handed over ready-made skip the
 * rules altogether.
 */
#include "platform/core/settings.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/core/folders.h"

namespace platform {

Result<Settings> Settings::load(const std::filesystem::path& file,
                                const std::vector<SettingRule>& rules) {
    auto text = read_file(file, kFileLimit);
    if (!text) return Error("cannot read the settings file " + file.string() + ": " + text.error());
    return decode(*text, file.string(), rules);
}

Result<Settings> Settings::decode(std::string_view text, const std::string& source,
                                  const std::vector<SettingRule>& rules) {
    // With exceptions off, a syntax error comes back as a discarded value. Valid JSON such as []
    // parses, and is refused by the object test.
    auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object())
        return Error("the settings file " + source + " is not a JSON object");
    Settings s;
    for (const auto& rule : rules) {
        auto it = json.find(rule.name);
        if (it == json.end())
            return Error("setting '" + rule.name + "' is missing from " + source + " (expected " +
                         rule.expected + ")");
        // The type test has to come first: get<std::string>() throws on a number or any other
        // value that is not a string.
        if (!it->is_string() || !rule.valid(it->get<std::string>()))
            return Error("setting '" + rule.name + "' in " + source + " is malformed (expected " +
                         rule.expected + ")");
        s.values_[rule.name] = it->get<std::string>();
    }
    return s;
}

Settings Settings::from_values(std::map<std::string, std::string> values) {
    Settings s;
    s.values_ = std::move(values);
    return s;
}

// An unknown name gives the empty string, just as a setting with an empty value does. That string
// is static so the returned reference outlives the call.
const std::string& Settings::get(const std::string& name) const {
    static const std::string empty;
    auto it = values_.find(name);
    return it == values_.end() ? empty : it->second;
}

// Groups of 8-4-4-4-12 hex digits in either case, which puts the dashes at 8, 13, 18 and 23.
bool is_uuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

bool is_digits(const std::string& text, size_t count) {
    if (text.size() != count) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace platform
