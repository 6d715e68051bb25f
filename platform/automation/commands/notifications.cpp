// Notification commands: the device's pending local notifications, the badge, remote pushes.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"
#include "platform/core/json_bounds.h"

namespace platform {

// A table of the family's commands, each a short handler of its own: read as one list, it is
// longer than a function should be.
void add_notification_commands(Driver& d) {  // NOLINT(readability-function-size)
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("expect-pending", 1, [&host](const ScriptLine& l) -> Result {
        Args a(l);
        // The wanted count is held to the range 0 to kPendingLimit, so a number above the limit is
        // refused as a bad argument rather than compared.
        auto want = a.integer(0, 0, static_cast<int64_t>(NotificationCenter::kPendingLimit),
                              "a number of notifications");
        if (!a.ok()) return a.status();
        const auto& pending = host.notifications().pending();
        if (pending.size() == static_cast<size_t>(want)) return {};
        std::string found = std::to_string(pending.size()) + " pending";
        // One notification a line goes into the message, so a wrong count shows what is pending
        // without a second run.
        for (const auto& n : pending) found += "\n  " + dump_json(to_json(n));
        return Error(l.args[0] + " pending notification(s), found " + found);
    });
    d.add_command("expect-notification", [&host](const ScriptLine& l) -> Result {
        // The N-th pending notification, in due order from 1, has these fields.
        if (l.args.empty()) return Error("a position from 1 and JSON fields");
        Args a(l);
        // The cast comes before the check, but index is not used until a.ok() has passed, when it
        // is at least 1.
        auto index = static_cast<size_t>(
            a.integer(0, 1, static_cast<int64_t>(NotificationCenter::kPendingLimit), "a position"));
        if (!a.ok()) return a.status();
        // The JSON comes from the raw text, since the split arguments no longer hold its spacing
        // and quotes as written. With 2 {"a": "b c"} the first argument is 2, and what is kept
        // starts at the blank after it.
        std::string json = l.rest.substr(l.rest.find(l.args[0]) + l.args[0].size());
        auto want = parse_json(json);
        if (!want) return Error(want.error() + " for expect-notification");
        if (!want->is_object())
            return Error("JSON fields for expect-notification, found " + quote(json));
        const auto& pending = host.notifications().pending();
        // This also keeps pending[index - 1] in bounds: with nothing pending, even position 1 ends
        // here.
        if (index > pending.size())
            return Error("a pending notification " + std::to_string(index) + ", found " +
                         std::to_string(pending.size()) + " pending");
        // Going through text gives have the form a parse produces, as want has, so the two compare
        // alike.
        auto have = nlohmann::json::parse(dump_json(to_json(pending[index - 1])));
        // Only the fields the script names are compared; others in the notification are ignored,
        // and {} matches whatever is at that position. The contains test must come first, because
        // have[key] on an absent key would insert a null and let a wanted null match.
        for (const auto& [key, value] : want->items())
            if (!have.contains(key) || have[key] != value)
                return Error("notification " + std::to_string(index) + " with " + key + " " +
                             dump_json(value) + ", found " + dump_json(have));
        return {};
    });
    d.add_command("notifications", 0, [&host](const ScriptLine&) -> Result {
        for (const auto& n : host.notifications().pending())
            std::cout << dump_json(to_json(n)) << "\n";
        // The lines end in a plain newline, which does not flush, so this puts them out before the
        // next command runs.
        std::cout.flush();
        return {};
    });
    d.add_command("deliver-next", 0, [&host](const ScriptLine&) -> Result {
        if (!host.deliver_next_notification())
            return Error("a pending notification for deliver-next, found none");
        return {};
    });
    // The tolerant form goes into its own table without an argument count, so the handler checks
    // that itself. For try deliver-next 3 the arguments hold just the 3, and the error says found
    // 1.
    d.add_try_command("deliver-next", [&host](const ScriptLine& l) -> Result {
        if (!l.args.empty())
            return Error("no arguments for try deliver-next, found " +
                         std::to_string(l.args.size()));
        // The result is dropped on purpose: with nothing pending, the line still passes.
        host.deliver_next_notification();
        return {};
    });
    d.add_command("expect-notification-permission", 1, 2, [&host](const ScriptLine& l) -> Result {
        // The answer kept with the device's notifications, and whether this launch shows them.
        const auto& c = host.notifications();
        // An empty optional means the question has not been answered, so it is tested before the
        // value is read.
        const std::string kept =
            !c.permission() ? "not-asked" : (*c.permission() ? "allowed" : "denied");
        const std::string shown = c.presentation_allowed() ? "shown" : "not-shown";
        static constexpr const char* kWords[] = {"not-asked", "allowed", "denied", "shown",
                                                 "not-shown"};
        for (const auto& want : l.args) {
            // Without this check a misspelt word would count as one about the kept answer and be
            // reported as a mismatch.
            if (std::find(std::begin(kWords), std::end(kWords), want) == std::end(kWords))
                return Error("not-asked, allowed, denied, shown or not-shown, found " + want);
            // Each word is held against one of the two facts, so a line may give both in either
            // order. With allowed kept but not shown, "allowed shown" passes the first word and
            // fails on the second, found allowed (not-shown).
            const bool about_kept = want != "shown" && want != "not-shown";
            if (want != (about_kept ? kept : shown)) {
                std::string found = "notification permission " + want + ", found ";
                found.append(kept).append(" (").append(shown).append(")");
                return Error(found);
            }
        }
        return {};
    });
    d.add_command("set-badge", 1, [&host](const ScriptLine& l) -> Result {
        // What another app's message or the user's settings could leave on the icon.
        if (l.args[0] == "none") {
            // The word none is handled before the number is parsed, as it would fail there.
            host.notifications().set_badge(std::nullopt);
            return {};
        }
        Args a(l);
        auto v = a.integer(0, 0, kBadgeMax, "a badge number or none");
        if (!a.ok()) return a.status();
        host.notifications().set_badge(static_cast<int>(v));
        return {};
    });
    d.add_command("expect-badge", 1, [&host](const ScriptLine& l) -> Result {
        if (l.args[0] != "none") {
            Args a(l);
            // Called for its range check alone; the comparison below is made on the text.
            a.integer(0, 0, kBadgeMax, "a badge number or none");
            if (!a.ok()) return a.status();
        }
        auto badge = host.notifications().badge();
        std::string found = badge ? std::to_string(*badge) : "none";
        if (found != l.args[0]) return Error("badge " + l.args[0] + ", found " + found);
        return {};
    });
    d.add_command("push", [&host](const ScriptLine& l) -> Result {
        // The text goes to the app byte for byte, as a network may send it; the data is JSON.
        auto q = take_quoted(l.rest);
        if (!q) return Error("a quoted text for push");
        std::optional<nlohmann::json> data;
        const std::string& json = q->second;
        // The data is optional: with nothing but blanks after the quoted text, data stays empty
        // and the app gets a push without any.
        if (json.find_first_not_of(" \t") != std::string::npos) {
            auto parsed = parse_json(json);
            if (!parsed) return Error(parsed.error() + " for the data of push");
            data = std::move(*parsed);  // moved, not copied: a copy recurses into the data
        }
        host.runtime().push.deliver(q->first, data);
        host.runtime().stage.mark_dirty();
        host.settle();
        return {};
    });
}

}  // namespace platform
