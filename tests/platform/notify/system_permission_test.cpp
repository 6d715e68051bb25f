// What a launch does about the permission to notify, by the device (asking or not), the run's
// answer, the answer kept from an earlier launch and the system's own permission; and what the
// system's later answer is kept as.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/notify/system_notifications.h"

namespace {

using namespace platform;

using A = NotificationAnswer;
using S = SystemPermission;

std::string name(S s) {
    switch (s) {
        case S::Unavailable:
            return "no system notifications";
        case S::NotAsked:
            return "system not asked";
        case S::Granted:
            return "system granted";
        case S::Denied:
            return "system denied";
    }
    return "?";
}

TEST(SystemPermission, EachLaunchPlansByDeviceAnswerKeptAnswerAndTheSystem) {
    struct Case {
        bool asks;
        A answer;
        std::optional<bool> kept;
        S system;
        PermissionPlan want;
    };
    const std::optional<bool> none;
    // {presentation, keep, app_prompt, ask_system, system_shows}
    const Case cases[] = {
        // The simulator (no system notifications) as it always was.
        {true, A::Ask, none, S::Unavailable, {false, none, true, false, false}},
        {true, A::Ask, true, S::Unavailable, {true, none, false, false, false}},
        {true, A::Ask, false, S::Unavailable, {false, none, false, false, false}},
        {true, A::Allow, none, S::Unavailable, {true, none, false, false, false}},
        {true, A::Deny, true, S::Unavailable, {false, none, false, false, false}},
        {false, A::Ask, none, S::Unavailable, {true, none, false, false, false}},
        {false, A::Deny, none, S::Unavailable, {true, none, false, false, false}},
        // A browser on a device that asks: its permission is the prompt's answer.
        {true, A::Ask, none, S::Granted, {true, true, false, false, true}},
        {true, A::Ask, true, S::Granted, {true, none, false, false, true}},
        {true, A::Ask, true, S::Denied, {false, false, false, false, true}},
        {true, A::Ask, none, S::NotAsked, {false, none, false, true, true}},
        {true, A::Ask, true, S::NotAsked, {true, none, false, true, true}},
        // Given for the run: nobody is asked; refused, the system shows nothing either.
        {true, A::Allow, none, S::NotAsked, {true, none, false, false, true}},
        {true, A::Allow, false, S::Granted, {true, none, false, false, true}},
        {true, A::Deny, true, S::Granted, {false, none, false, false, false}},
        // A device that does not ask shows everything; the system is asked for its own.
        {false, A::Ask, none, S::NotAsked, {true, none, false, true, true}},
        {false, A::Ask, none, S::Denied, {true, none, false, false, true}},
        {false, A::Allow, none, S::NotAsked, {true, none, false, false, true}},
        {false, A::Deny, none, S::Granted, {true, none, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asks ? "asks, " : "does not ask, ") +
                     (c.answer == A::Ask     ? "ask"
                      : c.answer == A::Allow ? "allow"
                                             : "deny") +
                     ", kept " + (c.kept ? (*c.kept ? "yes" : "no") : "none") + ", " +
                     name(c.system));
        const auto plan = plan_permission(c.asks, c.answer, c.kept, c.system);
        EXPECT_EQ(plan.presentation, c.want.presentation);
        EXPECT_EQ(plan.keep, c.want.keep);
        EXPECT_EQ(plan.app_prompt, c.want.app_prompt);
        EXPECT_EQ(plan.ask_system, c.want.ask_system);
        EXPECT_EQ(plan.system_shows, c.want.system_shows);
    }
}

TEST(SystemPermission, TheSystemsLaterAnswerIsKeptOnlyAsThePromptsAnswer) {
    EXPECT_EQ(answer_kept(true, A::Ask, S::Granted), true);
    EXPECT_EQ(answer_kept(true, A::Ask, S::Denied), false);
    EXPECT_EQ(answer_kept(true, A::Ask, S::NotAsked), std::nullopt) << "dismissed: asked again";
    EXPECT_EQ(answer_kept(true, A::Ask, S::Unavailable), std::nullopt);
    EXPECT_EQ(answer_kept(false, A::Ask, S::Granted), std::nullopt) << "the device has no prompt";
    EXPECT_EQ(answer_kept(true, A::Allow, S::Denied), std::nullopt) << "the run's answer holds";
}

}  // namespace
