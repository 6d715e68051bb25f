// The checks of the pollen service's settings.
#include "pollen/settings.h"

#include <string_view>

namespace pollen {

namespace {
bool letter_or_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Labels of letters, digits and inner hyphens, joined by dots.
bool host_name(std::string_view host) {
    while (true) {
        const size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || !letter_or_digit(label.front()) || !letter_or_digit(label.back()))
            return false;
        for (char c : label)
            if (!letter_or_digit(c) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

// An IP address in brackets: hexadecimal digits, colons and dots.
bool bracketed_address(std::string_view host) {
    if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
              c == ':' || c == '.'))
            return false;
    return true;
}
}  // namespace

// Checked by hand rather than by a regular expression, whose compilation would cost every start.
bool is_service_url(const std::string& text) {
#ifdef __EMSCRIPTEN__
    // The site's own settings leave it empty: the page's origin, against which the browser
    // resolves the request's path (the service that serves the page answers it).
    if (text.empty()) return true;
#endif
    if (text.size() > 256) return false;
    std::string_view rest(text);
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return false;
    // A port follows the last colon that is not inside the brackets of an address.
    const size_t colon = rest.rfind(':');
    const size_t bracket = rest.rfind(']');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return false;
        int port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return false;
        rest = rest.substr(0, colon);
    }
    if (rest.empty()) return false;
    return rest.front() == '[' ? bracketed_address(rest) : host_name(rest);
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
