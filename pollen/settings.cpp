// The checks of the pollen service's settings.
#include "pollen/settings.h"

#include <regex>

namespace pollen {

bool is_service_url(const std::string& text) {
    static const std::regex form(
        R"(https?://([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?)");
    if (text.size() > 256 || !std::regex_match(text, form)) return false;
    const size_t colon = text.rfind(':');
    const size_t bracket = text.rfind(']');
    if (colon > 5 && (bracket == std::string::npos || colon > bracket)) {
        const int port = std::stoi(text.substr(colon + 1));
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

bool is_service_key(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const std::vector<platform::SettingRule>& setting_rules() {
    static const std::vector<platform::SettingRule> rules = {
        {kUrlSetting, "an http or https address: scheme and host, optional port, no trailing slash",
         is_service_url},
        {kKeySetting, "32 lower-case hexadecimal characters", is_service_key},
    };
    return rules;
}

}  // namespace pollen
