// The pollen service's settings: its base address and the key its operator issued to the app.
#pragma once

#include <string>
#include <vector>

#include "platform/core/settings.h"

namespace pollen {

inline constexpr const char* kUrlSetting = "url_servizio_pollini";
inline constexpr const char* kKeySetting = "chiave_servizio_pollini";

// http or https, a host (name, IPv4 or bracketed IPv6), an optional port 1-65535, nothing after.
bool is_service_url(const std::string& text);
// 32 lower-case hexadecimal characters.
bool is_service_key(const std::string& text);

const std::vector<platform::SettingRule>& setting_rules();

}  // namespace pollen
