// The motion of scrolled content: drag, limits reported once, fling and its rest, cancel, snap;
// a flick's speed over the finger's last moments, a fling's decay whatever the frame rate, aimed
// at its snapped place.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/widget/scroller.h"

namespace {

using namespace platform;

// Drives a Scroller by hand on a virtual clock: time passes only when a helper sets it, and a
// fling or snap advances only when run_frames runs the loop, so the same calls give the same
// offsets.
class ScrollerFixture : public ::testing::Test {
  protected:
    ScrollerFixture() : clock(0), loop(clock), scroller(loop, clock) {
        // Reads extent at the time of the call, so a test can lengthen or shrink the content
        // halfway through. Offsets run from -extent up to 0.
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
            scroller.drag(y + dy * static_cast<float>(i) / static_cast<float>(steps),
                          clock.now_ms());
        }
        // The rest decides how the drag ends: the default 100 ms leaves no fling, while 0 lifts
        // the finger at the time of its last move and flicks.
        clock.set(clock.now_ms() + rest_ms);
        scroller.release(clock.now_ms());
    }
    void run_frames(int n, int64_t frame_ms = 16) {
        for (int i = 0; i < n; ++i) {
            clock.set(clock.now_ms() + frame_ms);
            loop.run_due();
        }
    }
    // Runs frames until nothing moves; the offset after each frame.
    std::vector<float> run_to_rest(int64_t frame_ms = 16) {
        std::vector<float> path;
        // The cap of 1000 frames ends the loop even if the motion never settles. The path is empty
        // when nothing was moving to begin with.
        for (int i = 0; i < 1000 && loop.animating(); ++i) {
            run_frames(1, frame_ms);
            path.push_back(scroller.offset());
        }
        return path;
    }
    // Declaration order matters: the loop is built on the clock, and the scroller on both.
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
    // Starts from -250 in steps of -100, so the fourth step would reach -350 - 300 = -650 and is
    // held at -600. The remaining steps push on past the limit, yet it must be reported once.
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
    // 300 frames of 16 ms give the fling 4.8 s to die out.
    run_frames(300);
    EXPECT_LT(scroller.offset(), at_release - 50);
    EXPECT_FALSE(scroller.moving());
    EXPECT_FALSE(loop.animating());
}

TEST_F(ScrollerFixture, AFlickStopsAtTheLimitAndAFingerStopsAFlick) {
    // The flick lifts at -100, which leaves it only 50 units before the limit.
    extent = 150;
    drag(300, -100, 5, 0);
    run_frames(300);
    EXPECT_FLOAT_EQ(scroller.offset(), -150);
    EXPECT_EQ(limits, (std::vector<ScrollLimit>{ScrollLimit::Lowest}));
    drag(300, 100, 5, 0);  // flicked back up
    // Released at -50 with about 1.25 units per ms, a slowing fling covers at most 40 units in
    // these 32 ms. It is still short of 0 when the finger lands, so the press is what stops it,
    // not the limit.
    run_frames(2);
    scroller.press(300, clock.now_ms());
    const float held = scroller.offset();
    run_frames(20);
    EXPECT_FLOAT_EQ(scroller.offset(), held);
}

TEST_F(ScrollerFixture, ACancelledDragStaysAndDoesNotFling) {
    scroller.press(300, 0);
    clock.set(16);
    // 40 units in 16 ms is twice the pace of the flicks above, so it is the cancel that prevents a
    // fling, not a slow finger.
    scroller.drag(260, 16);
    scroller.cancel();
    EXPECT_FLOAT_EQ(scroller.offset(), -40);
    EXPECT_FALSE(loop.animating());
    scroller.drag(100, 32);  // no finger any more: nothing moves
    EXPECT_FLOAT_EQ(scroller.offset(), -40);
}

TEST_F(ScrollerFixture, SnapGlidesToTheNearestRestingPlace) {
    scroller.snap = [](float o) { return std::round(o / 44) * 44; };
    drag(300, -70);  // rests at -70: the nearest row is -88
    // The finger rested before lifting, so the snap alone moves the content: -70 / 44 is -1.59,
    // which rounds to -2 rows.
    run_frames(30);
    EXPECT_FLOAT_EQ(scroller.offset(), -88);
    EXPECT_FALSE(loop.animating());
}

TEST_F(ScrollerFixture, MovesReadTogetherStillFling) {
    // Input read in batches: every 32 ms two moves at once, 20 units apart, then the finger lifts.
    extent = 5000;
    scroller.press(300, clock.now_ms());
    for (int i = 1; i <= 4; ++i) {
        clock.set(clock.now_ms() + 32);
        // Both moves of a batch carry the same time, so a speed taken from the last two alone
        // would divide by zero ms. It has to span several batches.
        scroller.drag(300 - 40 * static_cast<float>(i) + 20, clock.now_ms());
        scroller.drag(300 - 40 * static_cast<float>(i), clock.now_ms());
    }
    scroller.release(clock.now_ms());
    EXPECT_NEAR(scroller.velocity(), -1.25f, 0.01f) << "160 units in 128 ms";
    EXPECT_TRUE(scroller.moving());
    run_to_rest();
    EXPECT_LT(scroller.offset(), -160 - 300) << "carried on well past the finger";
}

TEST_F(ScrollerFixture, AFlingEndsInTheSamePlaceWhateverTheFrameRate) {
    // Long enough content keeps the limit from stopping the flings, which would make the ends
    // agree whatever the decay did.
    extent = 5000;
    std::vector<float> ends;
    for (const int64_t frame_ms : {16, 40, 7}) {
        scroller.move_to(0);
        drag(300, -100, 5, 0);
        const float released = scroller.offset();
        const auto path = run_to_rest(frame_ms);
        ASSERT_FALSE(path.empty());
        // Measured from the release, so only the fling's own distance is compared.
        ends.push_back(scroller.offset() - released);
    }
    EXPECT_NEAR(ends[1], ends[0], 0.01f) << "frames of 40 ms against 16";
    EXPECT_NEAR(ends[2], ends[0], 0.01f) << "frames of 7 ms against 16";
}

TEST_F(ScrollerFixture, AFlingSlowsDownAndEndsOnItsSnappedPlaceWithoutPassingIt) {
    extent = 5000;
    scroller.snap = [](float o) { return std::round(o / 44) * 44; };
    // Finger speeds (units per 16 ms) whose fling ends anywhere within a row.
    for (const float per_frame : {6.f, 9.f, 13.f, 17.f, 22.f, 28.f, 35.f}) {
        // -2200 is row 50 exactly, with ample room on both sides.
        scroller.move_to(-2200);
        drag(300, -5 * per_frame, 5, 0);
        const float released = scroller.offset();
        // Asked before any frame runs, while the velocity is still that of the release.
        const float predicted = scroller.rest_for(released, scroller.velocity());
        const auto path = run_to_rest();
        ASSERT_GE(path.size(), 3u) << per_frame;
        EXPECT_FLOAT_EQ(scroller.offset(), predicted) << per_frame;
        EXPECT_FLOAT_EQ(std::round(scroller.offset() / 44) * 44, scroller.offset()) << per_frame;
        // The offset falls during this fling, so before - at is positive while it moves on. The
        // infinite first value lets the first step be of any size.
        float before = released, step_before = INFINITY;
        for (const float at : path) {
            EXPECT_GE(at, scroller.offset() - 0.001f) << per_frame << ": passed its resting place";
            const float step = before - at;
            EXPECT_GE(step, 0) << per_frame << ": turned back";
            EXPECT_LE(step, step_before + 0.001f) << per_frame << ": sped up";
            before = at;
            step_before = step;
        }
    }
}

TEST_F(ScrollerFixture, MoveToKeepsWithinTheLimitsAndContentThatShrinksPullsItBack) {
    scroller.move_to(-5000);
    EXPECT_FLOAT_EQ(scroller.offset(), -600);
    EXPECT_TRUE(limits.empty()) << "a placement by the program reports no limit";
    extent = 100;
    // The content still stands at -600, outside the new range of -100 to 0. The next drag brings
    // it to -100, although the finger itself moves only 10 units, and the other way.
    drag(300, -10);
    EXPECT_FLOAT_EQ(scroller.offset(), -100);
}

}  // namespace
