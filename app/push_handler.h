// What the app shows for a remote push message.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

struct PushAlert {
    std::string title;
    std::string message;
};

// The alert for a message with its additional data, or nothing when it shows none.
std::optional<PushAlert> alert_for_push(const std::string& text,
                                        const std::optional<nlohmann::json>& data);

}  // namespace app
