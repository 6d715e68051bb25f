// Alert commands: what the frontmost modal alert says, and its button.
#include "platform/automation/commands/families.h"

namespace platform {

void add_alert_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("expect-alert", [&host](const ScriptLine& l) -> Result {
        const AlertText* a = host.runtime().alerts.front();
        if (!a) return std::string("an alert, found none");
        if (l.args.size() >= 2 && (a->title != l.args[0] || a->message != l.args[1]))
            return "alert " + quote(l.args[0]) + " " + quote(l.args[1]) + ", found " +
                   quote(a->title) + " " + quote(a->message);
        if (l.args.size() == 1 && a->title != l.args[0])
            return "alert titled " + quote(l.args[0]) + ", found " + quote(a->title);
        return std::nullopt;
    });
    d.add_command("expect-no-alert", [&host](const ScriptLine&) -> Result {
        const AlertText* a = host.runtime().alerts.front();
        if (a) return "no alert, found " + quote(a->title) + " " + quote(a->message);
        return std::nullopt;
    });
    d.add_command("dismiss", [&d, &host](const ScriptLine&) -> Result {
        if (!host.runtime().alerts.any()) return std::string("an alert to dismiss, found none");
        // Press the alert's own button, as a finger would.
        std::string error;
        auto ok = d.find_one("alert-ok", &error);
        if (!ok) {
            host.runtime().alerts.dismiss();
            host.settle();
            return std::nullopt;
        }
        d.touch(TouchPhase::Began, ok->visible.cx(), ok->visible.cy());
        d.touch(TouchPhase::Ended, ok->visible.cx(), ok->visible.cy());
        return std::nullopt;
    });
}

}  // namespace platform
