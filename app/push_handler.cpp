#include "app/push_handler.h"

#include "platform/core/json_bounds.h"

namespace app {

namespace {

// An entry counts when present with any value but false (or null, which is no value).
const nlohmann::json* entry(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    if (it == data.end() || it->is_null() || (it->is_boolean() && !it->get<bool>())) return nullptr;
    return &*it;
}

std::string as_text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : platform::dump_json(value);
}

}  // namespace

std::optional<PushAlert> alert_for_push(const std::string& text,
                                        const std::optional<nlohmann::json>& data) {
    if (!data) return PushAlert{"Message", text};
    if (entry(*data, "discount")) return PushAlert{"Notifica!", text};
    if (const auto* action = entry(*data, "actionSelected"))
        return PushAlert{"Ok!", "ButtonID:" + as_text(*action)};
    return std::nullopt;
}

}  // namespace app
