// The live clock: the local time, changing on each second, waking the loop only while it is shown
// on the stage, and never once it is gone.
#include <cstdlib>
#include <memory>

#include "platform/widget/live_clock.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

// Checks on a virtual clock that the live clock changes its text on the second and holds a loop
// timer only while it runs on the stage. The constructor sets the time, shows the widget and
// starts it; the tests then read its text and the loop's next deadline.
class LiveClockTest : public WidgetFixture {
  protected:
    LiveClockTest() {
        // The expected texts are in UTC, so the zone is set before the widget first reads local
        // time.
        setenv("TZ", "UTC", 1);
        tzset();
        // 2026-03-28 09:05:58.500 UTC
        clock.set(1774688758500);
        screen = std::make_shared<Group>();
        stage.screens().insert(screen);
        live = screen->add(std::make_shared<LiveClock>(loop, clock, display, stage, TextStyle{}));
        live->start();
    }
    std::shared_ptr<Group> screen;
    std::shared_ptr<LiveClock> live;
};

TEST_F(LiveClockTest, ShowsTheLocalTimeAndChangesOnEachSecond) {
    EXPECT_EQ(live->text_value(), "09:05:58");
    ASSERT_TRUE(loop.next_deadline());
    EXPECT_EQ(*loop.next_deadline(), 1774688759000) << "the next change is on the second";
    pass(500);
    EXPECT_EQ(live->text_value(), "09:05:59");
    pass(1000);
    EXPECT_EQ(live->text_value(), "09:06:00");
    EXPECT_EQ(LiveClock::format(LocalTime{2026, 1, 2, 7, 5, 9, 0}), "07:05:09");
}

TEST_F(LiveClockTest, StopsWakingTheLoopOnceItsScreenIsGone) {
    // Nobody calls stop, and the test still holds the widget, so it must notice by itself that it
    // left the stage.
    screen->remove_from_parent();
    pass(2000);
    EXPECT_FALSE(live->running());
    EXPECT_FALSE(loop.next_deadline()) << "nothing wakes the loop any more";
}

TEST_F(LiveClockTest, StoppedOrDestroyedItLeavesNoTimer) {
    live->stop();
    EXPECT_FALSE(loop.next_deadline());
    live->start();
    EXPECT_TRUE(loop.next_deadline());
    screen->clear();
    // Releases the last owner without a stop, leaving the timer's removal to destruction.
    live.reset();
    EXPECT_FALSE(loop.next_deadline());
}

}  // namespace
