// Alert commands: what the frontmost modal alert says, and its button.
#include "platform/automation/commands/families.h"

namespace platform {

void add_alert_commands(Driver& d) {
    using Result = Driver::Result;
    // The handlers keep references to the host, and some to the driver, so both must outlive the
    // command table.
    Host& host = d.host();

    // Without arguments any front alert will do; one argument compares the title alone, two
    // compare title and message.
    d.add_command("expect-alert", 0, 2, [&host](const ScriptLine& l) -> Result {
        const AlertText* a = host.runtime().alerts.front();
        if (!a) return Error("an alert, found none");
        if (l.args.size() >= 2 && (a->title != l.args[0] || a->message != l.args[1]))
            return Error("alert " + quote(l.args[0]) + " " + quote(l.args[1]) + ", found " +
                         quote(a->title) + " " + quote(a->message));
        if (l.args.size() == 1 && a->title != l.args[0])
            return Error("alert titled " + quote(l.args[0]) + ", found " + quote(a->title));
        return {};
    });
    d.add_command("expect-no-alert", 0, [&host](const ScriptLine&) -> Result {
        const AlertText* a = host.runtime().alerts.front();
        if (a) return Error("no alert, found " + quote(a->title) + " " + quote(a->message));
        return {};
    });
    // Presses the alert's own button, as a finger would; false when no alert is shown.
    auto dismiss = [&d, &host]() {
        if (!host.runtime().alerts.any()) return false;
        auto ok = d.find_one("alert-ok");
        // When no button is found the alert is dismissed directly, so the script does not stay
        // stuck behind it.
        if (!ok) {
            host.runtime().alerts.dismiss();
            host.settle();
            return true;
        }
        // A press and release at the centre of the button's visible part, so the alert closes
        // through the same touch handling as a tap.
        d.touch(TouchPhase::Began, ok->visible.cx(), ok->visible.cy());
        d.touch(TouchPhase::Ended, ok->visible.cx(), ok->visible.cy());
        return true;
    };
    d.add_command("dismiss", 0, [dismiss, &host](const ScriptLine&) -> Result {
        // An alert of several buttons (the permission prompt) is answered by tapping one.
        if (const AlertText* a = host.runtime().alerts.front(); a && a->buttons.size() > 1) {
            // The buttons are listed so the script's writer sees what to tap. Each label brings
            // its own leading space, so the list joins straight onto "with".
            std::string labels;
            for (const auto& b : a->buttons) {
                labels.push_back(' ');
                labels.append(quote(b.label));
            }
            return Error("an alert with the single button OK to dismiss, found one with" + labels);
        }
        if (!dismiss()) return Error("an alert to dismiss, found none");
        return {};
    });
    // The try form passes whether or not an alert was up, so the result of dismiss() is dropped.
    // No argument count is given at registration, hence the check inside.
    d.add_try_command("dismiss", [dismiss](const ScriptLine& l) -> Result {
        if (!l.args.empty())
            return Error("no arguments for try dismiss, found " + std::to_string(l.args.size()));
        dismiss();
        return {};
    });
}

}  // namespace platform
