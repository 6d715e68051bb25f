// How the stage tells the painter to compose a frame: the layers behind the backmost shown overlay
// or alert may come from a kept picture, keyed by what they draw; with nothing in front of the
// screens (or nothing behind what is in front) nothing is kept. The key stays while only what lies
// in front changes (the overlay sliding, the tab bar), and changes with anything drawn beneath.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/display/stage.h"

namespace {

using namespace platform;

class FixedMeasurer final : public TextMeasurer {
  public:
    float line_width(const std::string& line, const TextStyle& style) override {
        return static_cast<float>(line.size()) * style.size / 2;
    }
    float line_height(const TextStyle& style) override { return style.size; }
};

std::shared_ptr<GradientRect> box(float w, float h) {
    return std::make_shared<GradientRect>(w, h, Color{10, 20, 30, 255}, Color{40, 50, 60, 255});
}

// A screen with a text, a tab bar in front of every screen, and room for an overlay and an alert.
struct Scene {
    FixedMeasurer measurer;
    Stage stage;
    std::shared_ptr<Group> screen = std::make_shared<Group>();
    std::shared_ptr<Text> text =
        std::make_shared<Text>("08:00 Ventolin", TextStyle{}, 0, false, measurer);
    std::shared_ptr<GradientRect> tab_bar = box(320, 49);
    std::shared_ptr<Group> sheet = std::make_shared<Group>();
    std::shared_ptr<GradientRect> alert = box(200, 100);

    Scene() {
        stage.screens().insert(screen);
        screen->insert(box(320, 480));
        screen->insert(text);
        text->set_top_left(10, 40);
        stage.front().insert(tab_bar);
        sheet->insert(box(320, 300));
        sheet->set_top_left(0, 180);
    }
};

// The layers' order on the stage: screens, overlay, front, alerts, system.
constexpr size_t kOverlay = 1, kAlerts = 3;

TEST(Composition, TheLayersBehindTheBackmostShownOverlayOrAlert) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> arrange;
        size_t beneath;
    };
    const Case cases[] = {
        {"a screen alone", [](Scene&) {}, 0},
        {"an overlay over the screen", [](Scene& s) { s.stage.overlay().insert(s.sheet); },
         kOverlay},
        {"an alert over the screen, no overlay", [](Scene& s) { s.stage.alerts().insert(s.alert); },
         kAlerts},
        {"an alert over an overlay",
         [](Scene& s) {
             s.stage.overlay().insert(s.sheet);
             s.stage.alerts().insert(s.alert);
         },
         kOverlay},
        {"an overlay that is hidden",
         [](Scene& s) {
             s.stage.overlay().insert(s.sheet);
             s.sheet->visible = false;
         },
         0},
        {"an overlay faded out",
         [](Scene& s) {
             s.stage.overlay().insert(s.sheet);
             s.stage.overlay().alpha = 0;
         },
         0},
        {"an overlay of nothing drawn",
         [](Scene& s) { s.stage.overlay().insert(std::make_shared<Group>()); }, 0},
        {"an overlay over a hidden screen",
         [](Scene& s) {
             s.screen->visible = false;
             s.stage.front().clear();
             s.stage.overlay().insert(s.sheet);
         },
         0},
        {"an overlay over no screen",
         [](Scene& s) {
             s.stage.screens().clear();
             s.stage.front().clear();
             s.stage.overlay().insert(s.sheet);
         },
         0},
        {"a tab bar alone in front of nothing",
         [](Scene& s) {
             s.stage.screens().clear();
             s.stage.alerts().insert(s.alert);
         },
         kAlerts},
        {"a stage clipped as a whole",
         [](Scene& s) {
             s.stage.overlay().insert(s.sheet);
             s.stage.root().clip = Rect{0, 0, 320, 480};
         },
         0},
    };
    for (const auto& c : cases) {
        Scene s;
        c.arrange(s);
        s.stage.take_dirty();
        EXPECT_EQ(s.stage.composition().beneath, c.beneath) << c.name;
    }
}

TEST(Composition, TheKeyFollowsWhatIsDrawnBeneathAndNothingInFront) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool beneath_changed;
    };
    const Case cases[] = {
        {"nothing", [](Scene&) {}, false},
        {"the overlay slides", [](Scene& s) { s.sheet->y -= 40; }, false},
        {"the overlay fades", [](Scene& s) { s.sheet->alpha = 0.5f; }, false},
        {"the tab bar changes", [](Scene& s) { s.tab_bar->x += 1; }, false},
        {"an alert comes over the overlay", [](Scene& s) { s.stage.alerts().insert(s.alert); },
         false},
        {"a text beneath changes", [](Scene& s) { s.text->set_text("09:30 Ventolin"); }, true},
        {"a node beneath moves", [](Scene& s) { s.text->x += 1; }, true},
        {"a text beneath is hidden", [](Scene& s) { s.text->visible = false; }, true},
        {"a screen comes beneath", [](Scene& s) { s.stage.screens().insert(box(100, 100)); }, true},
    };
    for (const auto& c : cases) {
        Scene s;
        s.stage.overlay().insert(s.sheet);
        s.stage.take_dirty();
        const Composition before = s.stage.composition();
        ASSERT_EQ(before.beneath, kOverlay) << c.name;
        c.change(s);
        s.stage.take_dirty();
        const Composition after = s.stage.composition();
        EXPECT_EQ(after.beneath, kOverlay) << c.name;
        EXPECT_EQ(after.beneath_fingerprint != before.beneath_fingerprint, c.beneath_changed)
            << c.name;
    }
}

TEST(Composition, AFrameIsStillAskedForWhateverLayerChanged) {
    // Fingerprinting layer by layer misses no change: one in front of the overlay, in it, or
    // beneath it each asks for one frame.
    const std::function<void(Scene&)> changes[] = {
        [](Scene& s) { s.tab_bar->x += 1; },
        [](Scene& s) { s.sheet->y -= 1; },
        [](Scene& s) { s.text->set_text("10:00"); },
        [](Scene& s) { s.stage.alerts().insert(s.alert); },
    };
    for (const auto& change : changes) {
        Scene s;
        s.stage.overlay().insert(s.sheet);
        EXPECT_TRUE(s.stage.take_dirty());
        EXPECT_FALSE(s.stage.take_dirty());
        change(s);
        EXPECT_TRUE(s.stage.take_dirty());
        EXPECT_FALSE(s.stage.take_dirty());
    }
}

}  // namespace
