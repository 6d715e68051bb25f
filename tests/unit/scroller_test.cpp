// The motion of scrolled content: drag, limits reported once, fling and its rest, cancel, snap.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/widget/scroller.h"

namespace {

using namespace platform;

// A scroller on a virtual clock: time passes only when a test sets the clock, and a fling or glide
// advances in run_frames(). The callbacks record the last placed offset and each reported limit.
// Offsets run from -extent to 0, so moving the finger up makes them more negative.
class ScrollerFixture : public ::testing::Test {
  protected:
    ScrollerFixture() : clock(0), loop(clock), scroller(loop, clock) {
        // The range is worked out at each call, so a test can change extent halfway and the
        // scroller sees the new limits.
        scroller.range = [this] { return ScrollRange{-extent, 0}; };
        scroller.on_move = [this](float o) { placed = o; };
        scroller.on_limit = [this](ScrollLimit l) { limits.push_back(l); };
    }
    // The finger comes down at y, moves by dy over `steps` frames of 16 ms, then lifts after
    // resting rest_ms.
    void drag(float y, float dy, int steps = 10, int64_t rest_ms = 100) {
        scroller.press(y, clock.now_ms());
        for (int i = 1; i <= steps; ++i) {
            clock.set(clock.now_ms() + 16);
            // Step i puts the finger at y + dy * i / steps, so the last step lands on y + dy.
            scroller.drag(y + dy * static_cast<float>(i) / static_cast<float>(steps),
                          clock.now_ms());
        }
        clock.set(clock.now_ms() + rest_ms);
        scroller.release(clock.now_ms());
    }
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.set(clock.now_ms() + 16);
            loop.run_due();
        }
    }
    // Members are built in the order of declaration: the loop takes the clock, and the scroller
    // takes both.
    VirtualClock clock;
    EventLoop loop;
    Scroller scroller;
    float extent = 600;
    float placed = 0;
    std::vector<ScrollLimit> limits;
};

TEST_F(ScrollerFixture, DragFollowsTheFingerAndStopsAtEachLimitReportingItOnce) {
    drag(300, -250);
    EXPECT_FLOAT_EQ(scroller.offset(), -250);
    EXPECT_FLOAT_EQ(placed, -250);
    // From -250 the finger moves 100 units a frame, so it is past -600 from the fourth frame to
    // the tenth, yet Lowest is reported once.
    drag(300, -1000);
    EXPECT_FLOAT_EQ(scroller.offset(), -600);
    drag(100, 2000);
    EXPECT_FLOAT_EQ(scroller.offset(), 0);
    EXPECT_EQ(limits, (std::vector<ScrollLimit>{ScrollLimit::Lowest, ScrollLimit::Highest}));
    EXPECT_FALSE(loop.animating()) << "a finger that rested before lifting does not fling";
}

TEST_F(ScrollerFixture, AFlickCarriesOnSlowsDownAndComesToRest) {
    drag(300, -100, 5, 0);  // 20 units per 16 ms, lifted at once
    const float at_release = scroller.offset();
    EXPECT_TRUE(scroller.moving());
    run_frames(300);
    EXPECT_LT(scroller.offset(), at_release - 50);
    EXPECT_FALSE(scroller.moving());
    EXPECT_FALSE(loop.animating());
}

// The flick is let go at -100, 50 units short of the limit at -150. The limits are checked before
// the second flick, so whatever that one reports does not count.
TEST_F(ScrollerFixture, AFlickStopsAtTheLimitAndAFingerStopsAFlick) {
    extent = 150;
    drag(300, -100, 5, 0);
    run_frames(300);
    EXPECT_FLOAT_EQ(scroller.offset(), -150);
    EXPECT_EQ(limits, (std::vector<ScrollLimit>{ScrollLimit::Lowest}));
    drag(300, 100, 5, 0);  // flicked back up
    run_frames(2);
    scroller.press(300, clock.now_ms());
    const float held = scroller.offset();
    run_frames(20);
    EXPECT_FLOAT_EQ(scroller.offset(), held);
}

// 40 units in one frame is flick speed, so only the cancel keeps the content from carrying on.
TEST_F(ScrollerFixture, ACancelledDragStaysAndDoesNotFling) {
    scroller.press(300, 0);
    clock.set(16);
    scroller.drag(260, 16);
    scroller.cancel();
    EXPECT_FLOAT_EQ(scroller.offset(), -40);
    EXPECT_FALSE(loop.animating());
    scroller.drag(100, 32);  // no finger any more: nothing moves
    EXPECT_FLOAT_EQ(scroller.offset(), -40);
}

TEST_F(ScrollerFixture, SnapGlidesToTheNearestRestingPlace) {
    scroller.snap = [](float o) { return std::round(o / 44) * 44; };
    // -70 / 44 is about -1.59, which rounds to -2 rows. The finger rests before lifting, so the
    // glide comes from the snap and not from a fling.
    drag(300, -70);  // rests at -70: the nearest row is -88
    run_frames(30);
    EXPECT_FLOAT_EQ(scroller.offset(), -88);
    EXPECT_FALSE(loop.animating());
}

TEST_F(ScrollerFixture, MoveToKeepsWithinTheLimitsAndContentThatShrinksPullsItBack) {
    scroller.move_to(-5000);
    EXPECT_FLOAT_EQ(scroller.offset(), -600);
    EXPECT_TRUE(limits.empty()) << "a placement by the program reports no limit";
    extent = 100;
    // The content still stands at -600 when the range shrinks to -100; the next drag is what
    // brings it back inside.
    drag(300, -10);
    EXPECT_FLOAT_EQ(scroller.offset(), -100);
}

}  // namespace
