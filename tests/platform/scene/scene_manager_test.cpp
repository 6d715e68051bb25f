// Moving between named screens: the order of the steps, one-time initialisation, transitions over
// time, overlays, discarding, and a request for the screen already shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/stage.h"
#include "platform/scene/scene_manager.h"

namespace {

using namespace platform;

// Drives a SceneManager over a Stage and an EventLoop on a virtual clock, and checks the order of
// the screens' steps through one shared log. The recorder screens append "name:step" as the
// manager calls them; a test makes a request, then compares take() with the steps it expects,
// which also empties the log for the next comparison. Time moves only through run_for, so a
// transition stays unfinished until a test runs the loop past its length.
class SceneFixture : public ::testing::Test {
  protected:
    // Writes into the fixture's own log through a reference, so the steps of different screens
    // land in one sequence and their order relative to each other can be compared.
    struct Recorder : Screen {
        Recorder(std::vector<std::string>& into, std::string screen)
            : log(into), name(std::move(screen)) {}
        void init() override { log.push_back(name + ":init"); }
        void build(Group& view) override {
            log.push_back(name + ":build");
            auto marker = std::make_shared<GradientRect>(10, 10, Color{}, Color{});
            marker->id = name + "-marker";
            view.insert(marker);
        }
        void enter() override { log.push_back(name + ":enter"); }
        void exit() override { log.push_back(name + ":exit"); }
        void destroy() override { log.push_back(name + ":destroy"); }
        std::vector<std::string>& log;
        std::string name;
    };

    SceneFixture() : clock(0), loop(clock), scenes(stage, loop, 320, 480) {
        // The factory copies the pointer n, which points at a string literal, so it stays valid
        // when a screen is made long after this loop has ended.
        for (const char* n : {"a", "b", "c", "o", "p"})
            scenes.register_screen(n, [this, n] { return std::make_unique<Recorder>(log, n); });
        // A name registered without a factory is reported through on_missing just like a name that
        // was never registered.
        scenes.register_screen("later", nullptr);
        scenes.on_missing = [this](const std::string& n) { log.push_back("missing:" + n); };
    }

    // Runs the loop until the given time has passed.
    void run_for(int64_t ms) {
        int64_t end = clock.now_ms() + ms;
        // The deadline is read again on each pass, so timers set by a callback are run too if they
        // fall within the span. With timers due at 30 and 250, run_for(200) from 0 runs the first
        // at 30, leaves the second and ends at 200.
        while (auto next = loop.next_deadline()) {
            if (*next > end) break;
            // A timer already overdue must not turn the clock back, hence the larger of the two
            // times.
            clock.set(std::max(*next, clock.now_ms()));
            loop.run_due();
        }
        // Lands on the exact end even when no timer was due there, so successive calls add up.
        clock.set(end);
    }

    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }

    // Members are built in this order: the loop takes the clock, and the scene manager takes the
    // stage and the loop, so each must stand before its user.
    VirtualClock clock;
    EventLoop loop;
    Stage stage;
    SceneManager scenes;
    std::vector<std::string> log;
};

using Steps = std::vector<std::string>;

TEST_F(SceneFixture, ExitOfTheOldScreenRunsBeforeTheNewOneIsBuiltAndEnterComesLast) {
    scenes.show("a");
    EXPECT_EQ(take(), (Steps{"a:init", "a:build", "a:enter"}));
    scenes.show("b", {Effect::SlideLeft, 400});
    // With an effect, the exit, init and build steps run within the call; only enter waits for the
    // end of the slide.
    EXPECT_EQ(take(), (Steps{"a:exit", "b:init", "b:build"}));
    EXPECT_TRUE(scenes.transitioning());
    run_for(200);
    EXPECT_TRUE(take().empty());
    // 200 + 250 = 450 ms, past the 400 ms of the slide.
    run_for(250);
    EXPECT_FALSE(scenes.transitioning());
    EXPECT_EQ(take(), (Steps{"b:enter"}));
    EXPECT_EQ(scenes.current(), "b");
}

TEST_F(SceneFixture, EveryChangeOfScreenAsksForAFrameWithOrWithoutAnEffect) {
    scenes.show("a");
    run_for(500);
    for (Transition t : {Transition{}, Transition{Effect::SlideLeft, 400}, Transition{}}) {
        // Read before the change, so that a mark left by the previous round is not counted for
        // this one.
        stage.take_dirty();
        // Alternates a to b, b to a, a to b: naming the current screen would test a rebuild
        // instead of a change.
        scenes.show(scenes.current() == "a" ? "b" : "a", t);
        run_for(500);
        EXPECT_TRUE(stage.take_dirty()) << "to " << scenes.current() << " in " << t.ms << " ms";
    }
}

TEST_F(SceneFixture, AHiddenScreenKeepsItsViewAndInitRunsOncePerRun) {
    scenes.show("a");
    scenes.show("b");
    scenes.show("a");
    // The second visit to a adds only its enter step, since its view was kept while b was shown.
    EXPECT_EQ(take(), (Steps{"a:init", "a:build", "a:enter", "a:exit", "b:init", "b:build",
                             "b:enter", "b:exit", "a:enter"}));
    scenes.discard("b");
    scenes.show("b");
    // Discarding destroys the hidden view at once. The next show builds b again but logs no second
    // init, because init belongs to the run and not to the view.
    EXPECT_EQ(take(), (Steps{"b:destroy", "a:exit", "b:build", "b:enter"}));
}

// Three ways to have nothing to discard: registered but not yet shown, not registered at all, and
// registered without a factory. None of them is reported as missing either.
TEST_F(SceneFixture, DiscardingWhatHasNoViewOrNoScreenDoesNothing) {
    scenes.discard("b");
    scenes.discard("nowhere");
    scenes.discard("later");
    EXPECT_TRUE(take().empty());
}

TEST_F(SceneFixture, ARequestForTheCurrentScreenRebuildsIt) {
    scenes.show("a");
    take();
    // The effect is dropped here: old and new are the same screen, so the rebuild completes within
    // the call and enter does not wait 400 ms.
    scenes.show("a", {Effect::SlideLeft, 400});
    EXPECT_EQ(take(), (Steps{"a:exit", "a:destroy", "a:build", "a:enter"}));
    EXPECT_FALSE(scenes.transitioning());
    EXPECT_TRUE(scenes.has_view("a"));
}

TEST_F(SceneFixture, OverlayComesInFrontWithoutTouchingTheCurrentScreen) {
    scenes.show("a");
    take();
    scenes.show_overlay("o", {Effect::SlideUp, 300});
    EXPECT_EQ(take(), (Steps{"o:init", "o:build"}));
    run_for(320);
    EXPECT_EQ(take(), (Steps{"o:enter"}));
    EXPECT_EQ(scenes.overlay(), "o");
    EXPECT_EQ(scenes.current(), "a");
    // Another overlay replaces it; the first is discarded.
    scenes.show_overlay("p");
    // Without an effect the whole exchange, from the first overlay's exit to the second one's
    // enter, happens inside the call.
    EXPECT_EQ(take(), (Steps{"o:exit", "o:destroy", "p:init", "p:build", "p:enter"}));
    scenes.hide_overlay({Effect::SlideDown, 400});
    // The leaving overlay's steps and the empty overlay name come at once, before its 400 ms slide
    // has run.
    EXPECT_EQ(take(), (Steps{"p:exit", "p:destroy"}));
    EXPECT_EQ(scenes.overlay(), "");
    run_for(450);
    EXPECT_TRUE(take().empty()) << "the screen underneath gets no enter step";
}

TEST_F(SceneFixture, ShowingAScreenRemovesTheOverlayFirst) {
    scenes.show("a");
    scenes.show_overlay("o");
    take();
    scenes.show("b");
    // The overlay goes before the current screen exits, so the steps run from front to back.
    EXPECT_EQ(take(), (Steps{"o:exit", "o:destroy", "a:exit", "b:init", "b:build", "b:enter"}));
    // The overlay is built afresh next time.
    scenes.show_overlay("o");
    EXPECT_EQ(take(), (Steps{"o:build", "o:enter"}));
}

TEST_F(SceneFixture, SavingOnAnOverlayThatNamesTheScreenBeneathRefreshesIt) {
    scenes.show("a");
    scenes.show_overlay("o");
    take();
    // Unlike a plain request for the current screen, this one keeps its effect: it is spent on the
    // overlay leaving while a is rebuilt beneath.
    scenes.show("a", {Effect::SlideDown, 300});
    EXPECT_EQ(take(), (Steps{"o:exit", "o:destroy", "a:exit", "a:destroy", "a:build", "a:enter"}));
    EXPECT_EQ(scenes.overlay(), "");
    EXPECT_TRUE(scenes.transitioning()) << "the overlay slides away";
    run_for(320);
    EXPECT_FALSE(scenes.transitioning());
}

TEST_F(SceneFixture, AMissingScreenChangesNothing) {
    scenes.show("a");
    take();
    scenes.show("later");
    scenes.show("nowhere");
    // The name is checked before anything is taken down: no a:exit appears, so a failed request
    // leaves the current screen in place.
    EXPECT_EQ(take(), (Steps{"missing:later", "missing:nowhere"}));
    EXPECT_EQ(scenes.current(), "a");
}

TEST_F(SceneFixture, ARequestDuringATransitionFinishesItFirst) {
    scenes.show("a");
    scenes.show("b", {Effect::Flip, 250});
    take();
    scenes.show("c");
    // The flip is cut short at 0 of 250 ms, yet b still gets its enter before its exit, so a
    // screen's steps stay paired.
    EXPECT_EQ(take(), (Steps{"b:enter", "b:exit", "c:init", "c:build", "c:enter"}));
}

TEST_F(SceneFixture, TransitionsMoveTheViewsAndLeaveTheOldOneHidden) {
    struct Case {
        Effect effect;
        float arriving_x, arriving_y;  // a quarter of the way, roughly: the sign tells the side
    };
    const Case cases[] = {{Effect::SlideLeft, 1, 0},
                          {Effect::SlideRight, -1, 0},
                          {Effect::SlideUp, 0, 1},
                          {Effect::SlideDown, 0, -1}};
    for (const auto& c : cases) {
        scenes.show("a");
        scenes.show("b", {c.effect, 400});
        run_for(100);
        const auto& layer = stage.screens().children();
        auto arriving = layer.back();
        // The sum picks the axis and the side. For SlideRight (-1, 0) it is -x, so x must still be
        // negative after 100 of 400 ms; for SlideUp (0, 1) it is y, which must still be positive.
        EXPECT_GT(arriving->x * c.arriving_x + arriving->y * c.arriving_y, 0);
        run_for(400);
        EXPECT_EQ(arriving->x, 0);
        EXPECT_EQ(arriving->y, 0);
        int shown = 0;
        // Adds each visible flag as 0 or 1; only the arrived view may count.
        for (const auto& v : layer) shown += v->visible;
        EXPECT_EQ(shown, 1);
        // Drops the hidden view of a, so that the next effect starts with a newly built one.
        scenes.discard("a");
    }
}

TEST_F(SceneFixture, InputIsIgnoredWhileATransitionRuns) {
    int touches = 0;
    // The test connects the stage to the manager itself; the fixture leaves the two unlinked for
    // input.
    stage.input_blocked = [this] { return scenes.transitioning(); };
    scenes.show("a");
    auto target = std::make_shared<GradientRect>(320, 480, Color{}, Color{});
    target->set_top_left(0, 0);
    target->on_touch = [&](const TouchEvent&) {
        ++touches;
        return true;
    };
    // Placed in the front layer, outside the screens, so the flip neither moves nor hides it and
    // only the blocking can keep touches away.
    stage.front().insert(target);
    scenes.show("b", {Effect::Flip, 250});
    stage.touch(TouchPhase::Began, 100, 100, clock.now_ms());
    stage.touch(TouchPhase::Ended, 100, 100, clock.now_ms());
    EXPECT_EQ(touches, 0);
    run_for(300);
    stage.touch(TouchPhase::Began, 100, 100, clock.now_ms());
    EXPECT_EQ(touches, 1);
}

// A screen filled by one control and an overlay with one small control at its top left: which of
// them a finger reaches, and what a drag begun on the overlay's background does beneath it.
TEST_F(SceneFixture, AnOverlayKeepsTouchesFromTheScreenBeneath) {
    // Logs the beginning of a touch but not its moves or its end, so a press that stays put leaves
    // just two entries, touch and tap.
    struct Touchable : Screen {
        Touchable(std::vector<std::string>& into, std::string who, float w, float h)
            : log(into), name(std::move(who)), width(w), height(h) {}
        void build(Group& view) override {
            auto control = std::make_shared<GradientRect>(width, height, Color{}, Color{});
            control->set_top_left(0, 0);
            control->on_touch = [this](const TouchEvent& ev) {
                if (ev.phase == TouchPhase::Began) log.push_back(name + ":touch");
                return true;
            };
            control->on_tap = [this](const TapEvent&) {
                log.push_back(name + ":tap");
                return true;
            };
            view.insert(control);
        }
        std::vector<std::string>& log;
        std::string name;
        float width, height;
    };
    scenes.register_screen("list",
                           [this] { return std::make_unique<Touchable>(log, "list", 320, 480); });
    scenes.register_screen("sheet",
                           [this] { return std::make_unique<Touchable>(log, "sheet", 50, 50); });
    // Moves and lifts are stamped 50 and 100 ms ahead while the clock stands still; running the
    // loop for 500 ms afterwards lets one gesture finish before the next begins.
    auto finger = [this](float x, float y, float dx, float dy) {
        stage.touch(TouchPhase::Began, x, y, clock.now_ms());
        stage.touch(TouchPhase::Moved, x + dx, y + dy, clock.now_ms() + 50);
        stage.touch(TouchPhase::Ended, x + dx, y + dy, clock.now_ms() + 100);
        run_for(500);
        return take();
    };
    scenes.show("list");
    scenes.show_overlay("sheet");
    take();
    struct Case {
        float x, y, dx, dy;
        Steps reached;
    };
    // The third case goes from 286, 91 by 207, -242 to 493, -151, so it also covers a finger
    // leaving the 320 × 480 area.
    const Case cases[] = {
        {25, 25, 0, 0, {"sheet:touch", "sheet:tap"}},  // the overlay's own control
        {200, 300, 0, 0, {}},                          // its background: nothing beneath
        {286, 91, 207, -242, {}},                      // a drag over its background
        {200, 300, -150, -280, {}},                    // a drag ending on its control
    };
    for (const auto& c : cases)
        EXPECT_EQ(finger(c.x, c.y, c.dx, c.dy), c.reached) << "at " << c.x << "," << c.y;
    scenes.hide_overlay();
    take();
    // The same point that reached nothing under the overlay now reaches the list, so the cover
    // went away with the overlay.
    EXPECT_EQ(finger(200, 300, 0, 0), (Steps{"list:touch", "list:tap"}));
    // Shown again, it is built again with its cover.
    scenes.show_overlay("sheet");
    take();
    EXPECT_EQ(finger(200, 300, 0, 0), Steps{});
}

}  // namespace
