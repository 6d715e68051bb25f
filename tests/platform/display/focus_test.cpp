// The keyboard focus: keys and text reach the focused node first, the focus leaves a node that is
// no longer shown, text input lasts as long as the focus.
#include <gtest/gtest.h>

#include "platform/display/stage.h"
#include "tests/platform/display/logging_field.h"

namespace {

using namespace platform;

using display_tests::logging_field;

// Drives a Stage through key(), text(), editing() and focus(), and judges by the log of each
// logging_field which node heard what. The return values say whether something took the event, and
// the log says in what order things arrived. Text input hangs on the focus: it is asked for with
// start_text_input(), shows in text_input_area() and ends when the focus moves on or is lost.
// Hiding a node takes its focus from focused() at once, while review_touch() carries out the rest.
TEST(Focus, KeysAndTextGoToTheFocusedNodeOnly) {
    Stage stage;
    std::vector<std::string> log;
    auto a = logging_field(log);
    stage.screens().insert(a);
    EXPECT_FALSE(stage.key(KeyEvent{Key::Backspace})) << "nothing focused";
    EXPECT_FALSE(stage.text(TextEvent{"x"}));
    stage.focus(a);
    EXPECT_TRUE(stage.key(KeyEvent{Key::Backspace}));
    EXPECT_FALSE(stage.key(KeyEvent{Key::Other, 'r'})) << "a key the node leaves";
    EXPECT_TRUE(stage.text(TextEvent{"\xC3\xA8"}));
    EXPECT_TRUE(stage.editing(EditingEvent{"ka", 2, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "backspace", "text \xC3\xA8", "editing ka"}));
}

TEST(Focus, MovesTellingBothAndEndsTextInput) {
    Stage stage;
    std::vector<std::string> log, other_log;
    std::vector<std::optional<Rect>> asked;
    stage.on_text_input = [&](const std::optional<Rect>& r) { asked.push_back(r); };
    auto a = logging_field(log);
    auto b = logging_field(other_log);
    stage.screens().insert(a);
    stage.screens().insert(b);
    stage.start_text_input(Rect{0, 0, 10, 10});
    EXPECT_FALSE(stage.text_input_area()) << "no focus, no text input";
    stage.focus(a);
    stage.start_text_input(Rect{10, 20, 100, 30});
    ASSERT_TRUE(stage.text_input_area());
    stage.focus(b);
    EXPECT_FALSE(stage.text_input_area());
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "blur"}));
    EXPECT_EQ(other_log, (std::vector<std::string>{"focus"}));
    // The request made before any focus never reached the callback, or there would be three
    // entries: a's rectangle, then an empty optional as b takes over.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FLOAT_EQ(asked[0]->y, 20);
    EXPECT_FALSE(asked[1]);
}

TEST(Focus, ANodeNoLongerShownLosesItAtTheReview) {
    Stage stage;
    std::vector<std::string> log;
    auto screen = std::make_shared<Group>();
    auto a = logging_field(log);
    screen->insert(a);
    stage.screens().insert(screen);
    stage.focus(a);
    stage.start_text_input(Rect{0, 0, 100, 30});
    // Only the parent is hidden; a's own flag stays true, so the check has to look at its
    // ancestors too.
    screen->visible = false;
    EXPECT_FALSE(stage.focused()) << "a hidden node takes no keys";
    EXPECT_FALSE(stage.key(KeyEvent{Key::Backspace}));
    stage.review_touch();
    EXPECT_FALSE(stage.text_input_area());
    screen->visible = true;
    EXPECT_FALSE(stage.focused()) << "it does not come back by itself";
    EXPECT_EQ(log, (std::vector<std::string>{"focus", "blur"}));
}

}  // namespace
