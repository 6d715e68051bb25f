// The one button behaviour: press, inside, release, cancel; clicking on release or on press; the
// semantic click; a button whose click takes it off the stage.
#include <gtest/gtest.h>

#include "platform/display/stage.h"
#include "platform/widget/button_behavior.h"

namespace {

using namespace platform;
using Trigger = ButtonBehavior::Trigger;

// Plays scripted touches to nodes with a ButtonBehavior attached and compares the clicks and the
// changes of the pressed look. The table cases call the node's touch handler directly, so only the
// coordinates decide what is inside. The later tests cover the disabled state, then go through a
// Stage to see who receives a tap and whether a click can release its own button.
struct Step {
    TouchPhase phase;
    float x, y;
};

struct Case {
    const char* name;
    Trigger trigger;
    std::vector<Step> steps;
    int clicks;
    // For a finger that lands at x 20, slides to 300, returns to 30 and lifts, this is true,
    // false, true, false.
    std::vector<bool> looks;  // each change of the pressed look, in order
};

// The button covers 10..110 × 10..50.
const Case kCases[] = {
    {"ReleaseInsideClicks",
     Trigger::Release,
     {{TouchPhase::Began, 20, 20}, {TouchPhase::Ended, 25, 22}},
     1,
     {true, false}},
    {"ReleaseOutsideDoesNot",
     Trigger::Release,
     {{TouchPhase::Began, 20, 20}, {TouchPhase::Moved, 300, 20}, {TouchPhase::Ended, 300, 20}},
     0,
     {true, false}},
    {"BackInsideBeforeLiftingClicks",
     Trigger::Release,
     {{TouchPhase::Began, 20, 20},
      {TouchPhase::Moved, 300, 20},
      {TouchPhase::Moved, 30, 30},
      {TouchPhase::Ended, 30, 30}},
     1,
     {true, false, true, false}},
    {"CancelledClicksNothing",
     Trigger::Release,
     {{TouchPhase::Began, 20, 20}, {TouchPhase::Cancelled, 20, 20}},
     0,
     {true, false}},
    {"PressClicksAsTheFingerLands",
     Trigger::Press,
     {{TouchPhase::Began, 20, 20}, {TouchPhase::Ended, 20, 20}},
     1,
     {true, false}},
    {"PressClicksOnceHoweverItEnds",
     Trigger::Press,
     {{TouchPhase::Began, 20, 20}, {TouchPhase::Moved, 300, 20}, {TouchPhase::Cancelled, 0, 0}},
     1,
     {true, false}},
};

class ButtonCases : public ::testing::TestWithParam<Case> {};

TEST_P(ButtonCases, ClicksAndLooks) {
    const Case& c = GetParam();
    auto node = std::make_shared<GradientRect>(100, 40, Color{}, Color{});
    node->set_top_left(10, 10);
    auto button = ButtonBehavior::attach(*node, c.trigger);
    int clicks = 0;
    std::vector<bool> looks;
    button->on_click = [&] { ++clicks; };
    button->on_pressed = [&](bool down) { looks.push_back(down); };
    for (const auto& s : c.steps) node->on_touch(TouchEvent{s.phase, s.x, s.y, 20, 20, 0});
    EXPECT_EQ(clicks, c.clicks);
    // Only real changes are reported: in the last case the look is already off when the cancel
    // comes, so there is no second false.
    EXPECT_EQ(looks, c.looks);
    // Each script ends with a lift or a cancel, and neither may leave the button held down.
    EXPECT_FALSE(button->pressed());
}

// Google Test needs these names to be unique and made of letters, digits or underscores, so a new
// case must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Button, ButtonCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.name);
                         });

TEST(Button, DisabledTakesTheTouchButNeitherPressesNorClicks) {
    auto node = std::make_shared<GradientRect>(100, 40, Color{}, Color{});
    auto button = ButtonBehavior::attach(*node);
    int clicks = 0;
    button->on_click = [&] { ++clicks; };
    button->set_enabled(false);
    // A disabled button still claims the touch, which keeps it from passing to something behind.
    EXPECT_TRUE(node->on_touch(TouchEvent{TouchPhase::Began, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(button->pressed());
    node->on_touch(TouchEvent{TouchPhase::Ended, 0, 0, 0, 0, 0});
    // The semantic click obeys the enabled state as well, not only the touch path.
    button->click();
    EXPECT_EQ(clicks, 0);
    button->set_enabled(true);
    button->click();
    EXPECT_EQ(clicks, 1);
}

TEST(Button, TapsOnItNeverReachWhatLiesBehind) {
    Stage stage;
    int behind = 0;
    auto back = std::make_shared<GradientRect>(300, 300, Color{}, Color{});
    back->set_top_left(0, 0);
    back->on_tap = [&](const TapEvent&) { return ++behind, true; };
    auto node = std::make_shared<GradientRect>(100, 40, Color{}, Color{});
    node->set_top_left(10, 10);
    auto button = ButtonBehavior::attach(*node);
    int clicks = 0;
    button->on_click = [&] { ++clicks; };
    // Inserted first, so it lies behind the button; both cover the point 20, 20.
    stage.screens().insert(back);
    stage.screens().insert(node);
    stage.touch(TouchPhase::Began, 20, 20, 0);
    stage.touch(TouchPhase::Ended, 20, 20, 50);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behind, 0);
}

TEST(Button, AClickMayDropTheButtonAndItsHandlers) {
    Stage stage;
    auto node = std::make_shared<GradientRect>(100, 40, Color{}, Color{});
    node->set_top_left(10, 10);
    std::weak_ptr<Node> weak = node;
    std::weak_ptr<ButtonBehavior> weak_button = ButtonBehavior::attach(*node);
    // The handler captures the node weakly. A shared pointer here would let the node own itself
    // through its own handlers, and it could not expire.
    weak_button.lock()->on_click = [&stage, weak] {
        if (auto n = weak.lock()) n->on_touch = nullptr;  // the behaviour's own holder goes
        stage.screens().clear();
    };
    stage.screens().insert(node);
    // Leaves the stage as the lasting owner, so clearing the screens inside the click really
    // releases the node.
    node.reset();
    stage.touch(TouchPhase::Began, 20, 20, 0);
    stage.touch(TouchPhase::Ended, 20, 20, 10);
    // Checked after the touch call has returned, when a hold taken just for the dispatch must have
    // ended too.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(weak_button.expired());
}

}  // namespace
