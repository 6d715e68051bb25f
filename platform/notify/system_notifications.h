// The device's own notifications, beside the app's banner: a notification in the system's list
// (a browser's Notification) and the number on the app's icon (a browser's app badge), with the
// system's permission to show them. The simulator has none: its banner and its console lines are
// all there is. And the rule that settles, at each launch, what shows a delivered notification.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// How the user answers the system's prompt to allow notifications, on devices that ask: as they
// tap it (`ask`: the prompt shows at the first launch, the answer is kept with the device's
// notifications), or given for the run without a prompt.
enum class NotificationAnswer { Ask, Allow, Deny };

// The system's permission as it stands: it has none to give (no system notifications), it has
// not asked the user yet, or the user allowed or refused them.
enum class SystemPermission { Unavailable, NotAsked, Granted, Denied };

class SystemNotifications {
  public:
    virtual ~SystemNotifications() = default;
    virtual SystemPermission permission() const = 0;
    // Asks the user with the system's own prompt, at their next touch or key where the system asks
    // only then; answered once, later, between the loop's turns (NotAsked: the prompt was
    // dismissed).
    virtual void ask(std::function<void(SystemPermission)> answered) = 0;
    // A notification in the system's list; false when the system refused to show it.
    virtual bool show(const std::string& title, const std::string& body) = 0;
    // The number on the app's icon; nothing (or 0) clears it.
    virtual void set_badge(std::optional<int> badge) = 0;
};

// The device's, or nothing when it has none (the desktop, Node).
std::unique_ptr<SystemNotifications> make_system_notifications();

// What a launch does about the permission to notify.
struct PermissionPlan {
    bool presentation = true;   // banners, sounds and the badge in this launch, until answered
    std::optional<bool> keep;   // an answer to keep as the prompt's, taken from the system
    bool app_prompt = false;    // the app's own prompt stands over the app from its first frame
    bool ask_system = false;    // the system is asked; its answer comes later (answer_plan)
    bool system_shows = false;  // a delivered notification is shown by the system too, once it
                                // grants it
};

// On a device that asks (asks), with the run's answer, the answer kept from an earlier launch and
// the system's permission as it stands. On a device that asks, the system's permission is the
// prompt's answer: granted or refused, it is taken (and kept); not asked yet, the system asks
// (the kept answer holds meanwhile); with no system notifications, the app's own prompt asks as
// on the simulator. A device that does not ask shows everything, and asks the system only for its
// own notifications. An answer given for the run asks nobody; refused, the system shows nothing.
PermissionPlan plan_permission(bool asks, NotificationAnswer answer, std::optional<bool> kept,
                               SystemPermission system);

// What the system's later answer changes on a device that asks, when the prompt was the system's:
// the answer to keep (and show by), or nothing when it was dismissed or the device does not ask.
std::optional<bool> answer_kept(bool asks, NotificationAnswer answer, SystemPermission given);

}  // namespace platform
