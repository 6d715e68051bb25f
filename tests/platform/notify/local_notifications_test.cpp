// Local notifications during one launch: the event loop waits for the next due instant, and at it
// the device presents the notification and then every listener hears it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "notify_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/notify/local_notifications.h"

namespace notify_test {
namespace {

// Runs scheduling, waiting and delivery against a virtual clock, so whole days pass without real
// waiting. A test arms notifications, moves time with advance(), and checks the texts its
// callbacks pushed into heard. The members build on one another: the loop takes the clock, the
// centre takes the console and file of the device folder, and the notifications take all three, so
// their order of declaration matters. Later tests set up a second loop or a second
// LocalNotifications over the same centre, to show what is stored at the end of a turn or of a
// launch and what the next launch picks up.
class Launch : public DeviceFolder {
  protected:
    // Moves the clock on in steps of the loop's own deadlines, as the host does.
    void advance(int64_t ms) {
        const int64_t target = clock.now_ms() + ms;
        // The deadline is asked for again after each turn, so one that a listener arms during this
        // advance is also met if it falls before the target.
        while (auto next = loop.next_deadline()) {
            if (*next > target) break;
            // A deadline already past must not turn the clock back, so the later of the two
            // instants is used.
            clock.set(std::max(*next, clock.now_ms()));
            loop.run_due();
        }
        clock.set(target);
        // One more turn at the target itself, so even an advance that meets no deadline, such as
        // advance(0), runs the loop at least once.
        loop.run_due();
    }

    // The clock counts milliseconds while kNow and the due instants count seconds, hence the
    // factor of 1000.
    platform::VirtualClock clock{kNow * 1000};
    platform::EventLoop loop{clock};
    platform::NotificationCenter center{console, file()};
    platform::LocalNotifications notifications{center, loop, clock};
    std::vector<std::string> heard;
};

TEST_F(Launch, ANotificationIsPresentedThenHeardAtItsInstantAndNotBefore) {
    notifications.present = [this](const platform::LocalNotification& n) {
        heard.push_back("presented " + n.payload.alert);
    };
    notifications.on_received([this](const platform::LocalNotification& n) {
        heard.push_back("heard " + n.payload.alert);
    });
    notifications.schedule_after(90, payload("Ora Terapia!", 4));
    // The delay is 90 seconds, so this stops one millisecond short of it and the next step lands
    // exactly on it.
    advance(89'999);
    EXPECT_TRUE(heard.empty());
    advance(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"presented Ora Terapia!", "heard Ora Terapia!"}));
    EXPECT_EQ(notifications.badge(), 4);
    EXPECT_TRUE(center.pending().empty());
}

TEST_F(Launch, AnAbsoluteTimeIsTakenAsUtc) {
    notifications.on_received(
        [this](const platform::LocalNotification& n) { heard.push_back(n.payload.alert); });
    auto h = notifications.schedule_at({2026, 3, 2, 7, 30, 42}, payload("a"));
    ASSERT_TRUE(h.has_value());
    // kNow is 07:10:42 UTC on 2 March 2026, so 07:30:42 is 20 minutes, or 1200 seconds, later.
    EXPECT_EQ(center.pending().front().due, kNow + int64_t{20} * 60);
    advance(int64_t{20} * 60 * 1000);
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
}

TEST_F(Launch, ImpossibleTimesAreRefused) {
    // 2026 is no leap year, so its February ends on the 28th; the next two try month 13 and hour
    // 24.
    EXPECT_FALSE(notifications.schedule_at({2026, 2, 29, 7, 0, 0}, payload("a")).has_value());
    EXPECT_FALSE(notifications.schedule_at({2026, 13, 1, 7, 0, 0}, payload("a")).has_value());
    EXPECT_FALSE(notifications.schedule_at({2026, 3, 2, 24, 0, 0}, payload("a")).has_value());
    EXPECT_FALSE(notifications.schedule_after(-1, payload("a")).has_value());
    EXPECT_TRUE(center.pending().empty());
}

TEST_F(Launch, TheLastMomentsOfRealDaysAreTaken) {
    EXPECT_TRUE(notifications.schedule_at({2028, 2, 29, 23, 59, 59}, payload("leap day")));
    EXPECT_TRUE(notifications.schedule_at({2026, 12, 31, 23, 59, 59}, payload("new year's eve")));
    EXPECT_EQ(center.pending().size(), 2u);
}

TEST_F(Launch, ATimeAlreadyPastIsDeliveredAtOnce) {
    notifications.on_received(
        [this](const platform::LocalNotification& n) { heard.push_back(n.payload.alert); });
    // More than a day before kNow, yet accepted: a real date in the past counts as due, not as an
    // error.
    notifications.schedule_at({2026, 3, 1, 7, 0, 0}, payload("late"));
    advance(0);
    EXPECT_EQ(heard, std::vector<std::string>{"late"});
}

TEST_F(Launch, CancelledNotificationsNeverArrive) {
    notifications.on_received(
        [this](const platform::LocalNotification& n) { heard.push_back(n.payload.alert); });
    auto a = notifications.schedule_after(10, payload("a"));
    notifications.schedule_after(20, payload("b"));
    notifications.cancel(*a);
    // Passes the instant of the cancelled "a" at 10 s but stops before "b" at 20 s, so silence
    // here is due to the cancel alone.
    advance(15'000);
    EXPECT_TRUE(heard.empty());
    notifications.cancel_all();
    advance(60'000);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(loop.next_deadline().has_value());  // nothing left to wake up for
}

TEST_F(Launch, AListenerThatArmsAgainIsWaitedForNext) {
    // As a daily reminder does: each one heard arms the next.
    int rounds = 0;
    notifications.on_received([this, &rounds](const platform::LocalNotification&) {
        if (++rounds < 3) notifications.schedule_after(86400, payload("again"));
    });
    notifications.schedule_after(60, payload("first"));
    // The rounds fall at 60 s, 60 s plus one day and 60 s plus two days, so the third lands
    // exactly on the target.
    advance(60'000 + 2 * 86'400'000);
    EXPECT_EQ(rounds, 3);
    EXPECT_TRUE(center.pending().empty());
}

// What the device's storage holds now, as a fresh centre would read it.
std::vector<std::string> stored_alerts(const std::filesystem::path& file) {
    platform::Console quiet{false};
    platform::NotificationCenter reader{quiet, file};
    std::vector<std::string> alerts;
    for (const auto& n : reader.pending()) alerts.push_back(n.payload.alert);
    return alerts;
}

TEST_F(Launch, ChangesMadeInOneTurnAreStoredTogetherOnceItEnds) {
    // A home entry cancels everything and arms several reminders in one event.
    notifications.schedule_after(600, payload("old"));
    loop.run_due();
    ASSERT_EQ(stored_alerts(file()), std::vector<std::string>{"old"});
    const auto written = std::filesystem::last_write_time(file());

    notifications.cancel_all();
    notifications.schedule_after(60, payload("a"));
    notifications.schedule_after(120, payload("b"));
    // Three changes were made but the loop has not turned, so neither the file's time nor its
    // content has moved.
    EXPECT_EQ(std::filesystem::last_write_time(file()), written);
    EXPECT_EQ(stored_alerts(file()), std::vector<std::string>{"old"});

    loop.run_due();
    EXPECT_EQ(stored_alerts(file()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Launch, WhatALaunchChangedIsStoredWhenItEnds) {
    // Declared outside the inner scope so that it outlives the launch and can be run after it is
    // gone.
    platform::EventLoop own_loop{clock};
    {
        platform::LocalNotifications launch{center, own_loop, clock};
        launch.schedule_after(60, payload("armed just before closing"));
    }
    EXPECT_EQ(stored_alerts(file()), std::vector<std::string>{"armed just before closing"});
    // The write it had waiting is gone with it: the loop runs on without touching the launch.
    own_loop.run_due();
}

TEST_F(Launch, WhatWasPendingBeforeTheLaunchIsWaitedFor) {
    platform::EventLoop next_loop{clock};
    {
        platform::LocalNotifications earlier{center, next_loop, clock};
        earlier.schedule_after(30, payload("armed in an earlier launch"));
    }
    platform::LocalNotifications later{center, next_loop, clock};
    later.on_received(
        [this](const platform::LocalNotification& n) { heard.push_back(n.payload.alert); });
    // The clock is set directly because advance() would run the fixture's loop, and this launch
    // waits on next_loop.
    clock.set(clock.now_ms() + 30'000);
    next_loop.run_due();
    EXPECT_EQ(heard, std::vector<std::string>{"armed in an earlier launch"});
}

}  // namespace
}  // namespace notify_test
