// Touch dispatch: the frontmost node that takes a touch owns it; taps are counted; a scroll area
// takes a drag over from the button under the finger.
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/stage.h"
#include "platform/widget/image_button.h"
#include "platform/widget/scroll_area.h"

namespace {

using namespace platform;

// Feeds a Stage touches by hand, as phase, position and time, and reads from callbacks and
// counters which node reacted. Times are plain arguments, so no test has to wait; the scroll tests
// add a VirtualClock set by hand and an EventLoop run step by step. A gesture is a Began, perhaps
// some Moved, then an Ended, and the node that takes the Began hears the rest. Between those calls
// the tests hide, remove or cover nodes, and either review_touch() or the lift itself must notice.
std::shared_ptr<GradientRect> box(float x, float y, float w, float h) {
    auto r = std::make_shared<GradientRect>(w, h, Color{}, Color{});
    r->set_top_left(x, y);
    return r;
}

TEST(Stage, FrontmostTakerOwnsTheWholeTouch) {
    Stage stage;
    std::vector<std::string> log;
    auto back = box(0, 0, 100, 100);
    auto front = box(0, 0, 100, 100);
    auto declines = box(0, 0, 100, 100);
    back->on_touch = [&](const TouchEvent& e) {
        log.push_back("back" + std::to_string(int(e.phase)));
        return true;
    };
    front->on_touch = [&](const TouchEvent& e) {
        log.push_back("front" + std::to_string(int(e.phase)));
        return true;
    };
    declines->on_touch = [&](const TouchEvent&) {
        log.push_back("declines");
        return false;
    };
    stage.screens().insert(back);
    stage.screens().insert(front);
    stage.screens().insert(declines);
    stage.touch(TouchPhase::Began, 50, 50, 0);
    stage.touch(TouchPhase::Moved, 500, 500, 10);  // outside: still the owner's
    stage.touch(TouchPhase::Ended, 500, 500, 20);
    // The node inserted last is asked first. It declines the Began and hears no more, front takes
    // it and gets phases 0, 1 and 2, and back is never asked.
    EXPECT_EQ(log, (std::vector<std::string>{"declines", "front0", "front1", "front2"}));
}

TEST(Stage, HiddenAndTransparentNodesAreNotHit) {
    Stage stage;
    int hits = 0;
    auto hidden = box(0, 0, 100, 100);
    hidden->visible = false;
    auto clear = box(0, 0, 100, 100);
    clear->alpha = 0;
    // Both nodes cover the touched point and would take the touch, so a hit on either one would be
    // counted.
    for (auto& n : {hidden, clear}) {
        n->on_touch = [&](const TouchEvent&) {
            ++hits;
            return true;
        };
        stage.screens().insert(n);
    }
    stage.touch(TouchPhase::Began, 50, 50, 0);
    EXPECT_EQ(hits, 0);
}

TEST(Stage, TapsCountWhenQuickAndClose) {
    Stage stage;
    std::vector<int> counts;
    auto target = box(0, 0, 300, 300);
    target->on_tap = [&](const TapEvent& t) {
        counts.push_back(t.count);
        return true;
    };
    stage.screens().insert(target);
    auto tap = [&](float x, float y, int64_t t) {
        stage.touch(TouchPhase::Began, x, y, t);
        stage.touch(TouchPhase::Ended, x, y, t + 50);
    };
    // Each condition is broken alone: the tap at 2000 is on the same spot but 1600 ms after the
    // one before, and the tap at 2200 is only 200 ms later but about 267 units away.
    tap(10, 10, 0);
    tap(12, 10, 200);     // quick and close: 2
    tap(12, 10, 400);     // and again: 3
    tap(12, 10, 2000);    // too late: 1
    tap(200, 200, 2200);  // too far: 1
    // A touch that travels is a drag, not a tap.
    stage.touch(TouchPhase::Began, 10, 10, 2400);
    stage.touch(TouchPhase::Moved, 10, 60, 2420);
    stage.touch(TouchPhase::Ended, 10, 60, 2440);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST(Stage, ButtonActsOnReleaseInsideOnly) {
    Stage stage;
    int released = 0;
    auto button = std::make_shared<ImageButton>("a.png", "a_over.png", 100, 40);
    button->set_top_left(10, 10);
    button->on_click = [&] { ++released; };
    stage.screens().insert(button);
    stage.touch(TouchPhase::Began, 20, 20, 0);
    EXPECT_TRUE(button->pressed());
    // The button owns the touch, so it hears of the move outside its bounds and shows itself
    // released; lifting out there then clicks nothing.
    stage.touch(TouchPhase::Moved, 300, 300, 10);
    EXPECT_FALSE(button->pressed());
    stage.touch(TouchPhase::Ended, 300, 300, 20);
    EXPECT_EQ(released, 0);
    stage.touch(TouchPhase::Began, 20, 20, 100);
    stage.touch(TouchPhase::Ended, 25, 22, 150);
    EXPECT_EQ(released, 1);
}

TEST(Stage, ButtonMayRemoveItselfWhileActing) {
    Stage stage;
    auto button = std::make_shared<ImageButton>("a.png", "a_over.png", 100, 40);
    button->set_top_left(10, 10);
    // The callback is stored in the button, so capturing a shared_ptr would make the button own
    // itself and it would never expire.
    std::weak_ptr<ImageButton> weak = button;
    button->on_click = [&stage, weak] {
        if (auto b = weak.lock()) b->remove_from_parent();
        stage.screens().clear();
    };
    stage.screens().insert(button);
    // From here on the tree keeps the button alive, and its own callback takes it out of the tree
    // while the touch is still being handled.
    button.reset();
    stage.touch(TouchPhase::Began, 20, 20, 0);
    stage.touch(TouchPhase::Ended, 20, 20, 10);
    EXPECT_TRUE(weak.expired());
}

class ScrollFixture : public ::testing::Test {
  protected:
    // The window reaches from y 40 to 440 over content 1000 high, so scroll_y runs from 0 to 600.
    // Unscrolled, the button lies at x 100 to 200 and y 140 to 180 on the stage.
    ScrollFixture() : clock(0), loop(clock) {
        area = std::make_shared<ScrollArea>(loop, clock, 320, 400);
        area->set_top_left(0, 40);
        auto page = box(0, 0, 320, 1000);
        area->content().insert(page);
        button = std::make_shared<ImageButton>("b.png", "b_over.png", 100, 40);
        button->set_top_left(100, 100);
        button->on_click = [this] { ++released; };
        area->content().insert(button);
        area->listener = [this](const ScrollEvent& e) {
            if (e.kind == ScrollEvent::Kind::LimitReached) limits.push_back(e.direction);
        };
        stage.screens().insert(area);
    }
    void drag(float x, float y, float dy) {
        int64_t t = clock.now_ms();
        stage.touch(TouchPhase::Began, x, y, t);
        // Ten equal moves 16 ms apart end at 160 ms, so the lift at 300 comes after 140 ms of
        // rest. A lift in full motion would carry the content on, and the exact positions the
        // tests expect would not hold.
        for (int i = 1; i <= 10; ++i) {
            clock.set(t + int64_t{16} * i);
            stage.touch(TouchPhase::Moved, x, y + dy * static_cast<float>(i) / 10, clock.now_ms());
        }
        clock.set(t + 300);  // the finger rests, then lifts
        stage.touch(TouchPhase::Ended, x, y + dy, clock.now_ms());
    }
    // The loop is built from the clock, so the clock has to be declared first.
    VirtualClock clock;
    EventLoop loop;
    Stage stage;
    std::shared_ptr<ScrollArea> area;
    std::shared_ptr<ImageButton> button;
    int released = 0;
    std::vector<std::string> limits;
};

TEST_F(ScrollFixture, DragMovesTheContentAndStopsAtTheLimits) {
    drag(10, 300, -250);
    EXPECT_FLOAT_EQ(area->scroll_y(), 250);
    drag(10, 300, -1000);
    EXPECT_FLOAT_EQ(area->scroll_y(), 600);  // 1000 of content in a 400 window
    drag(10, 100, 2000);
    EXPECT_FLOAT_EQ(area->scroll_y(), 0);
    // Each limit is reported once, although the second drag is past 600 from its fourth move (250
    // + 400) and goes on pulling for six more.
    EXPECT_EQ(limits, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ScrollFixture, DragStartingOnAButtonScrollsAndDoesNotPressIt) {
    // The finger comes down at 150, 160, on the button, and the area takes the touch over once it
    // drags.
    drag(150, 40 + 120, -200);
    EXPECT_FLOAT_EQ(area->scroll_y(), 200);
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(button->pressed());
}

TEST_F(ScrollFixture, ContentOutsideTheWindowCannotBeTouched) {
    // The button scrolled up out of the window is clipped away.
    area->scroll_to(300);
    // Scrolled by 300, the button lies at y -160 to -120, so this touch at -140 would hit it if
    // the window did not clip it.
    stage.touch(TouchPhase::Began, 150, 40 + 120 - 300, 0);
    stage.touch(TouchPhase::Ended, 150, 40 + 120 - 300, 10);
    EXPECT_EQ(released, 0);
    area->scroll_to(0);
    // The same button, back in the window, does click: the zero above came from the clipping.
    stage.touch(TouchPhase::Began, 150, 160, 20);
    stage.touch(TouchPhase::Ended, 150, 160, 30);
    EXPECT_EQ(released, 1);
}

TEST_F(ScrollFixture, AFlickCarriesOnAndSlowsDown) {
    int64_t t = 0;
    stage.touch(TouchPhase::Began, 10, 300, t);
    for (int i = 1; i <= 5; ++i)
        stage.touch(TouchPhase::Moved, 10, 300 - 20.f * static_cast<float>(i), t + int64_t{10} * i);
    // The lift comes 5 ms after the last move, with the finger still travelling 20 units every 10
    // ms, so the content keeps its speed.
    stage.touch(TouchPhase::Ended, 10, 200, t + 55);
    float at_release = area->scroll_y();
    // 200 steps of 16 ms let 3.2 seconds of virtual time pass, in which the animation must also
    // end.
    for (int i = 0; i < 200; ++i) {
        clock.set(clock.now_ms() + 16);
        loop.run_due();
    }
    EXPECT_GT(area->scroll_y(), at_release + 50);
    EXPECT_FALSE(loop.animating()) << "the flick comes to rest";
}

}  // namespace

namespace {

TEST(Stage, AnAlertDismissedByItsOwnButtonLeavesNoDanglingOwner) {
    // The OK button owns the touch and takes its whole alert off the stage when it lifts.
    platform::Stage stage;
    auto group = std::make_shared<platform::Group>();
    auto button =
        std::make_shared<platform::GradientRect>(50, 50, platform::Color{}, platform::Color{});
    button->set_top_left(0, 0);
    // A weak reference, so that the test can see the group destroyed without keeping it alive
    // itself.
    std::weak_ptr<platform::Group> weak_group = group;
    button->on_touch = [&stage](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Ended) stage.alerts().clear();
        return true;
    };
    group->insert(button);
    stage.alerts().insert(group);
    group.reset();
    stage.touch(platform::TouchPhase::Began, 10, 10, 0);
    stage.touch(platform::TouchPhase::Ended, 10, 10, 20);
    EXPECT_TRUE(weak_group.expired());
    // The test still holds the button after its group is destroyed, so the parent link must have
    // been cleared and not left pointing at the dead group.
    EXPECT_EQ(button->parent(), nullptr);
}

}  // namespace

namespace {

using namespace platform;

// A touch that can no longer act is cancelled: its owner hears Cancelled and nothing acts.
class CancelFixture : public ::testing::Test {
  protected:
    CancelFixture() {
        screen = std::make_shared<Group>();
        stage.screens().insert(screen);
        button = std::make_shared<ImageButton>("a.png", "a_over.png", 100, 40);
        button->set_top_left(10, 10);
        button->on_click = [this] { ++clicks; };
        screen->insert(button);
    }
    // press() and lift() use the same point on the button, 50 ms apart, so together they click
    // unless something in between cancels the touch.
    void press() { stage.touch(TouchPhase::Began, 20, 20, 0); }
    void lift() { stage.touch(TouchPhase::Ended, 20, 20, 50); }
    Stage stage;
    std::shared_ptr<Group> screen;
    std::shared_ptr<ImageButton> button;
    int clicks = 0;
};

TEST_F(CancelFixture, HiddenOrDiscardedScreenCancelsTheHeldButton) {
    for (int way = 0; way < 2; ++way) {
        press();
        if (way == 0) screen->visible = false;
        if (way == 1) screen->remove_from_parent();
        stage.review_touch();
        EXPECT_FALSE(button->pressed()) << way;
        screen->visible = true;  // back before the finger lifts: the touch stays cancelled
        // Needed in the second round, where the screen was taken off the stage; in the first it is
        // still there.
        stage.screens().insert(screen);
        lift();
        EXPECT_EQ(clicks, 0) << way;
        EXPECT_FALSE(stage.touch_in_progress());
    }
    // A cancelled touch must not spoil the next one: a fresh press and lift click as usual.
    press();
    lift();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CancelFixture, SomethingNewInFrontWhereTheFingerCameDownCancelsIt) {
    press();
    auto backdrop = std::make_shared<GradientRect>(320, 480, Color{}, Color{});
    backdrop->set_top_left(0, 0);
    backdrop->on_touch = [](const TouchEvent&) { return true; };
    stage.alerts().insert(backdrop);
    lift();  // no review in between: the lift itself finds it
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed());
    stage.alerts().clear();

    // A banner elsewhere on the screen leaves the button its touch.
    press();
    auto banner = std::make_shared<GradientRect>(300, 60, Color{}, Color{});
    // Covers y 400 to 460, far from the finger at 20, 20. Being new and in front is not enough to
    // cancel; it must also lie where the finger came down.
    banner->set_top_left(0, 400);
    banner->on_tap = [](const TapEvent&) { return true; };
    stage.system().insert(banner);
    stage.review_touch();
    EXPECT_TRUE(button->pressed());
    lift();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CancelFixture, WhatAlreadyLayInFrontAndDeclinedDoesNotCancel) {
    auto glass = std::make_shared<GradientRect>(320, 480, Color{}, Color{});
    glass->set_top_left(0, 0);
    glass->on_touch = [](const TouchEvent&) { return false; };
    stage.front().insert(glass);
    // The glass is already there at the Began and is asked then, so finding it in front again at
    // the review is nothing new.
    press();
    stage.review_touch();
    EXPECT_TRUE(button->pressed());
    lift();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CancelFixture, ATransitionCutsTheTouchShortAndTellsTheOwner) {
    bool blocked = false;
    stage.input_blocked = [&] { return blocked; };
    press();
    blocked = true;
    stage.review_touch();
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(stage.touch_in_progress());
    // Unblocked before the lift, so only the cancellation at the review can keep the click from
    // happening.
    blocked = false;
    lift();
    EXPECT_EQ(clicks, 0);
}

TEST_F(CancelFixture, ATouchNobodyTookTapsNothingOnceItsTargetIsGone) {
    int taps = 0;
    auto picture = std::make_shared<GradientRect>(300, 300, Color{}, Color{});
    picture->set_top_left(0, 100);
    // With only an on_tap the picture does not own the touch, so there is no owner to send
    // Cancelled to; the tap is decided when the finger lifts.
    picture->on_tap = [&](const TapEvent&) { return ++taps, true; };
    screen->insert(picture);
    stage.touch(TouchPhase::Began, 50, 200, 0);
    screen->visible = false;
    auto other = std::make_shared<Group>();
    auto under = std::make_shared<GradientRect>(300, 300, Color{}, Color{});
    // Covers the same point as the picture and counts into the same variable, so a tap that
    // slipped through to the node now under the finger would show too.
    under->set_top_left(0, 100);
    under->on_tap = [&](const TapEvent&) { return ++taps, true; };
    other->insert(under);
    stage.screens().insert(other);
    stage.touch(TouchPhase::Ended, 50, 200, 50);
    EXPECT_EQ(taps, 0);
}

TEST_F(ScrollFixture, ADragAcrossWhatLiesInFrontKeepsScrolling) {
    // The bar in front of the screens, below the area: the finger drags down over it.
    auto bar = box(0, 430, 320, 50);
    bar->on_touch = [](const TouchEvent&) { return true; };
    stage.front().insert(bar);
    drag(10, 300, 160);
    EXPECT_FLOAT_EQ(area->scroll_y(), 0);
    area->scroll_to(300);
    // The ninth of the 26-unit moves, at y 434, is the first over the bar. The last ones still
    // count, as 300 - 260 leaves 40: what lies under a moving finger does not cancel the drag.
    drag(10, 200, 260);
    EXPECT_FLOAT_EQ(area->scroll_y(), 40);
}

}  // namespace
