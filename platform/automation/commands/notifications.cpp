// Notification commands: the device's pending local notifications, the badge, remote pushes.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "platform/automation/commands/families.h"

namespace platform {

void add_notification_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("expect-pending", 1, [&host](const ScriptLine& l) -> Result {
        const auto& pending = host.notifications().pending();
        if (std::to_string(pending.size()) == l.args[0]) return std::nullopt;
        std::string found = std::to_string(pending.size()) + " pending";
        for (const auto& n : pending) found += "\n  " + to_json(n).dump();
        return l.args[0] + " pending notification(s), found " + found;
    });
    d.add_command("expect-notification", [&host](const ScriptLine& l) -> Result {
        // The N-th pending notification, in due order from 1, has these fields.
        std::istringstream in(l.rest);
        size_t index = 0;
        if (!(in >> index) || index == 0) return std::string("a position from 1 and JSON fields");
        std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto want = nlohmann::json::parse(json, nullptr, false);
        if (!want.is_object()) return "JSON fields for expect-notification, found " + quote(json);
        const auto& pending = host.notifications().pending();
        if (index > pending.size())
            return "a pending notification " + std::to_string(index) + ", found " +
                   std::to_string(pending.size()) + " pending";
        auto have = nlohmann::json::parse(to_json(pending[index - 1]).dump());
        for (const auto& [key, value] : want.items())
            if (!have.contains(key) || have[key] != value)
                return "notification " + std::to_string(index) + " with " + key + " " +
                       value.dump() + ", found " + have.dump();
        return std::nullopt;
    });
    d.add_command("notifications", [&host](const ScriptLine&) -> Result {
        for (const auto& n : host.notifications().pending()) std::cout << to_json(n).dump() << "\n";
        std::cout.flush();
        return std::nullopt;
    });
    d.add_command("deliver-next", [&host](const ScriptLine&) -> Result {
        if (!host.deliver_next_notification())
            return std::string("a pending notification for deliver-next, found none");
        return std::nullopt;
    });
    d.add_command("set-badge", 1, [&host](const ScriptLine& l) -> Result {
        // What another app's message or the user's settings could leave on the icon.
        if (l.args[0] == "none") {
            host.notifications().set_badge(std::nullopt);
        } else {
            char* end = nullptr;
            long v = std::strtol(l.args[0].c_str(), &end, 10);
            if (*end || end == l.args[0].c_str() || !badge_in_range(v))
                return "a badge number or none, found " + l.args[0];
            host.notifications().set_badge(static_cast<int>(v));
        }
        return std::nullopt;
    });
    d.add_command("expect-badge", 1, [&host](const ScriptLine& l) -> Result {
        auto badge = host.notifications().badge();
        std::string found = badge ? std::to_string(*badge) : "none";
        if (found != l.args[0]) return "badge " + l.args[0] + ", found " + found;
        return std::nullopt;
    });
    d.add_command("push", [&host](const ScriptLine& l) -> Result {
        auto q = take_quoted(l.rest);
        if (!q) return std::string("a quoted text for push");
        std::optional<nlohmann::json> data;
        std::string json = q->second;
        if (json.find_first_not_of(" \t") != std::string::npos) {
            auto parsed = nlohmann::json::parse(json, nullptr, false);
            if (parsed.is_discarded()) return "JSON data for push, found " + quote(json);
            data = std::move(parsed);  // moved, not copied: a copy recurses into the data
        }
        host.runtime().push.deliver(q->first, data);
        host.runtime().stage.mark_dirty();
        host.settle();
        return std::nullopt;
    });
}

}  // namespace platform
