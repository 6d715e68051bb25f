/*
 * Settles who shows a delivered notification and who still has to be asked, from its arguments
 * alone. plan_permission gives the launch's decision; when the system replies later, answer_kept
 * reduces that reply to an answer worth storing, or to nothing. Builds outside Emscripten get a
 * null pointer from the factory here.
 */
#include "platform/notify/system_notifications.h"

namespace platform {

PermissionPlan plan_permission(bool asks, NotificationAnswer answer, std::optional<bool> kept,
                               SystemPermission system) {
    PermissionPlan plan;
    plan.system_shows =
        answer != NotificationAnswer::Deny && system != SystemPermission::Unavailable;
    if (!asks) {
        plan.ask_system = answer == NotificationAnswer::Ask && system == SystemPermission::NotAsked;
        return plan;
    }
    switch (answer) {
        case NotificationAnswer::Allow:
            return plan;
        case NotificationAnswer::Deny:
            plan.presentation = false;
            return plan;
        case NotificationAnswer::Ask:
            break;
    }
    switch (system) {
        case SystemPermission::Granted:
        case SystemPermission::Denied: {
            const bool granted = system == SystemPermission::Granted;
            plan.presentation = granted;
            // An empty kept differs from both true and false, so a first answer is stored too; an
            // equal one is not stored again.
            if (kept != granted) plan.keep = granted;
            return plan;
        }
        case SystemPermission::NotAsked:
            plan.presentation = kept.value_or(false);
            plan.ask_system = true;
            return plan;
        case SystemPermission::Unavailable:
            plan.presentation = kept.value_or(false);
            // Tests whether an answer exists, not what it is: a kept false stays a refusal and
            // brings no second prompt.
            plan.app_prompt = !kept;
            return plan;
    }
    return plan;
}

std::optional<bool> answer_kept(bool asks, NotificationAnswer answer, SystemPermission given) {
    if (!asks || answer != NotificationAnswer::Ask) return std::nullopt;
    if (given == SystemPermission::Granted) return true;
    if (given == SystemPermission::Denied) return false;
    return std::nullopt;
}

#ifndef __EMSCRIPTEN__
// The simulator shows its banner and says the rest on the console.
std::unique_ptr<SystemNotifications> make_system_notifications() {
    return nullptr;
}
#endif

}  // namespace platform
