// The radio-button kit: exclusive groups, the initial state, action as the finger lands, lookup
// and destroy by identifier, the theme's size scaled for tablets, captions, and the one rule that
// an identifier lives once.
#include <gtest/gtest.h>

#include "platform/display/display.h"
#include "platform/display/stage.h"
#include "platform/widget/radio_kit.h"

namespace {

using namespace platform;

struct FixedMeasurer : TextMeasurer {
    float line_width(const std::string& line, const TextStyle& style) override {
        return static_cast<float>(line.size()) * style.size / 2;
    }
    float line_height(const TextStyle& style) override { return style.size * 1.2f; }
};

struct Kit : ::testing::Test {
    FixedMeasurer measurer;
    Display display{DisplayMetrics{640, 960, 320, 480, 2, 2, 0, 0, 0, 0, 0.5f, 0.5f, "@2", {}},
                    measurer};
    Stage stage;
    RadioKit kit{display};
    std::vector<std::string> pressed;

    void SetUp() override { kit.load({"assets/radio_off.png", "assets/radio_on.png", 36}, 1.0); }

    RadioSpec spec(const std::string& id, const std::string& group, float y, bool on = false) {
        return {id, group, 46, y, on, "", [this, id] { pressed.push_back(id); }};
    }
    void finger_down(float x, float y, int64_t t = 0) { stage.touch(TouchPhase::Began, x, y, t); }
    void finger_up(float x, float y, int64_t t = 50) { stage.touch(TouchPhase::Ended, x, y, t); }
    bool on(const std::string& id) { return kit.find(id)->selected(); }
};

TEST_F(Kit, SelectingOneClearsTheOthersOfItsGroupOnly) {
    auto& view = stage.screens();
    kit.create(view, spec("a", "g1", 100));
    kit.create(view, spec("b", "g1", 200));
    kit.create(view, spec("c", "g2", 300, true));
    EXPECT_FALSE(on("a"));
    EXPECT_FALSE(on("b"));
    EXPECT_TRUE(on("c"));
    kit.find("a")->press();
    EXPECT_TRUE(on("a"));
    kit.find("b")->press();
    EXPECT_FALSE(on("a"));
    EXPECT_TRUE(on("b"));
    EXPECT_TRUE(on("c"));  // another group
    // Pressing the selected one again acts again and keeps it selected.
    kit.find("b")->press();
    EXPECT_TRUE(on("b"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(Kit, ActsAsTheFingerLandsShowingTheSelectedLook) {
    auto button = kit.create(stage.screens(), spec("a", "g", 100));
    EXPECT_EQ(button->selected_state(), std::optional(false));
    finger_down(46, 100);
    EXPECT_EQ(pressed, std::vector<std::string>{"a"});
    EXPECT_TRUE(on("a"));
    finger_up(300, 400);  // lifting elsewhere takes nothing back
    EXPECT_TRUE(on("a"));
    EXPECT_EQ(pressed.size(), 1u);
    // The selected look is the theme's "on" picture alone.
    int shown_on = 0, shown_off = 0;
    for (const auto& child : button->children()) {
        if (!child->visible) continue;
        if (child->image_path() == "assets/radio_on.png") ++shown_on;
        if (child->image_path() == "assets/radio_off.png") ++shown_off;
    }
    EXPECT_EQ(shown_on, 1);
    EXPECT_EQ(shown_off, 0);
}

TEST_F(Kit, DrawsTheThemeAtItsScaleCentredWhereAskedAndTakesAFingerAroundIt) {
    struct Case {
        double scale;
        float min_touch;
        float target;  // the side of the square a finger hits
    };
    for (const Case c :
         {Case{1.0, 0, 36}, Case{0.5, 0, 18}, Case{0.5, 44, 44}, Case{1.0, 30, 36}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.min_touch);
        RadioKit scaled{display};
        RadioTheme theme{"assets/radio_off.png", "assets/radio_on.png", 36};
        theme.min_touch = c.min_touch;
        scaled.load(theme, c.scale);
        auto b = scaled.create(stage.screens(), spec("s", "g", 250));
        const float side = static_cast<float>(36 * c.scale);
        for (const auto& look : b->children()) {
            Rect r = look->world_bounds();
            EXPECT_FLOAT_EQ(r.w, side);
            EXPECT_FLOAT_EQ(r.h, side);
            EXPECT_FLOAT_EQ(r.cx(), 46);
            EXPECT_FLOAT_EQ(r.cy(), 250);
        }
        Rect r = b->world_bounds();
        EXPECT_FLOAT_EQ(r.w, c.target);
        EXPECT_FLOAT_EQ(r.cy(), 250);
        // A finger just outside the target misses it; one just inside selects it.
        finger_down(46, 250 + c.target / 2 + 1);
        finger_up(46, 250 + c.target / 2 + 1);
        EXPECT_FALSE(b->selected());
        finger_down(46, 250 + c.target / 2 - 1);
        finger_up(46, 250 + c.target / 2 - 1);
        EXPECT_TRUE(b->selected());
        scaled.destroy("s");
    }
}

TEST_F(Kit, AnEmptyCaptionDrawsNoTextAndACaptionSitsLeftAlignedBesideTheDisc) {
    auto plain = kit.create(stage.screens(), spec("plain", "g", 100));
    for (const auto& child : plain->children()) EXPECT_EQ(child->type(), "image");
    EXPECT_EQ(plain->text_value(), std::nullopt);

    RadioSpec s = spec("named", "g", 200);
    s.caption = "Automatica";
    auto named = kit.create(stage.screens(), s);
    EXPECT_EQ(named->text_value(), std::optional<std::string>("Automatica"));
    const Node* text = nullptr;
    for (const auto& child : named->children())
        if (child->type() == "text") text = child.get();
    ASSERT_NE(text, nullptr);
    Rect t = text->world_bounds();
    EXPECT_FLOAT_EQ(t.x, 46 + 18 + 8);             // the disc's right edge and the gap
    EXPECT_FLOAT_EQ(named->world_bounds().h, 44);  // the smallest target
    // Touching the caption selects the button.
    finger_down(t.x + t.w - 1, 200);
    EXPECT_TRUE(named->selected());
}

TEST_F(Kit, TakesTouchesOverItsFieldAndItsCreatorsAreaWhileItsBoundsStayWhatItDraws) {
    // A button 250 wide with an empty caption (its text drawn by a picture), and one over an answer
    // box that a picture draws around it, at both drawing scales.
    struct Point {
        float x, y;
        bool selects;
    };
    struct Case {
        const char* what;
        double scale;
        float width;
        std::optional<Rect> area;
        std::vector<Point> points;
    };
    const float y = 200;
    const std::vector<Case> cases = {
        // The disc's left edge is 46 - 18 = 28 at scale 1 and 46 - 9 = 37 at 0.5; the field runs
        // 250 from it, over the 44 rows of the target.
        {"field, scale 1",
         1.0,
         250,
         std::nullopt,
         {{277.5f, y, true},
          {278.5f, y, false},
          {277.5f, y - 21.5f, true},
          {277.5f, y + 22.5f, false},
          {150, y - 22.5f, false},
          {23.5f, y, false},
          {24.5f, y, true}}},
        {"field, scale 0.5",
         0.5,
         250,
         std::nullopt,
         {{286.5f, y, true}, {287.5f, y, false}, {200, y + 21.5f, true}, {200, y + 22.5f, false}}},
        // An answer box from x 16 to 304, 50 high around the disc's row.
        {"area, scale 0.5",
         0.5,
         0,
         Rect{16, y - 25, 288, 50},
         {{303.5f, y, true},
          {304.5f, y, false},
          {16.5f, y + 24.5f, true},
          {15.5f, y, false},
          {303.5f, y - 24.5f, true},
          {200, y - 25.5f, false},
          {200, y + 25.5f, false}}},
        // Without either, a finger has only the target around the disc.
        {"neither", 1.0, 0, std::nullopt, {{67.5f, y, true}, {68.5f, y, false}}},
    };
    for (const auto& c : cases) {
        for (const auto& p : c.points) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << p.x << "," << p.y);
            RadioKit scaled{display};
            scaled.load({"assets/radio_off.png", "assets/radio_on.png", 36}, c.scale);
            RadioSpec s = spec("r", "g", y);
            s.width = c.width;
            s.touch_area = c.area;
            auto b = scaled.create(stage.screens(), s);
            const Rect drawn = b->world_bounds();
            EXPECT_FLOAT_EQ(drawn.w, 44);
            EXPECT_FLOAT_EQ(drawn.h, 44);
            EXPECT_FLOAT_EQ(drawn.cx(), 46);
            finger_down(p.x, p.y);
            finger_up(p.x, p.y);
            EXPECT_EQ(b->selected(), p.selects);
            scaled.destroy("r");
        }
    }
}

TEST_F(Kit, LooksUpAndDestroysByIdentifier) {
    auto& view = stage.screens();
    kit.create(view, spec("dom_1A", "RadioGroup1", 245));
    kit.create(view, spec("dom_1B", "RadioGroup1", 304));
    EXPECT_EQ(kit.count(), 2u);
    EXPECT_EQ(view.children().size(), 2u);
    EXPECT_TRUE(kit.destroy("dom_1A"));
    EXPECT_EQ(kit.find("dom_1A"), nullptr);
    EXPECT_FALSE(kit.destroy("dom_1A"));
    EXPECT_EQ(view.children().size(), 1u);
    EXPECT_TRUE(kit.destroy("dom_1B"));
    EXPECT_EQ(kit.count(), 0u);
    EXPECT_TRUE(view.children().empty());
    // The identifiers are free again for the next screen's pair, which starts unselected.
    kit.create(view, spec("dom_1A", "RadioGroup1", 245));
    EXPECT_FALSE(on("dom_1A"));
}

TEST_F(Kit, AnActionMayDestroyItsOwnButton) {
    RadioSpec s = spec("a", "g", 100);
    s.on_press = [this] { kit.destroy("a"); };
    kit.create(stage.screens(), s);
    finger_down(46, 100);
    finger_up(46, 100);
    EXPECT_EQ(kit.find("a"), nullptr);
    EXPECT_TRUE(stage.screens().children().empty());
}

TEST_F(Kit, AButtonOutlivingTheKitStillShowsItsSelection) {
    std::shared_ptr<RadioButton> kept;
    {
        RadioKit short_lived{display};
        short_lived.load({"assets/radio_off.png", "assets/radio_on.png", 36}, 1.0);
        kept = short_lived.create(stage.screens(), spec("a", "g", 100));
    }
    kept->press();
    EXPECT_TRUE(kept->selected());
}

#ifndef NDEBUG
TEST_F(Kit, ASecondButtonUnderALivingIdentifierStopsADebugBuild) {
    kit.create(stage.screens(), spec("dom_1A", "RadioGroup1", 245));
    EXPECT_DEATH(kit.create(stage.screens(), spec("dom_1A", "RadioGroup1", 245)), "still alive");
}
#endif

}  // namespace
