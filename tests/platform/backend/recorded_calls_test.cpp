// The front layers' calls taken down: grouped into parts (a call outside any clip or mask, or a
// clip's or a mask's calls to its pop), each with a fingerprint that follows everything it asks
// and the pixels it may paint (within its clip or mask, a text's ink reaching past its box), and
// made again on another painter as they came, a masked group for every part that painter asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/recorded_calls.h"

namespace {

using namespace platform;

// Twice the content units, from (10, 20).
SDL_FRect twice(const Rect& r) {
    return SDL_FRect{10 + r.x * 2, 20 + r.y * 2, r.w * 2, r.h * 2};
}

// Says what it is asked, and asks a masked group's calls `passes` times.
class Log final : public Painter {
  public:
    explicit Log(int passes) : passes_left_(passes) {}
    std::vector<std::string> said;
    void gradient(const Rect& r, Color, Color, float) override {
        said.push_back("gradient " + at(r));
    }
    void image(const std::string& path, const Rect& r, float) override {
        said.push_back("image " + path + " " + at(r));
    }
    void text_line(const std::string& line, const TextStyle&, const Rect&, float) override {
        said.push_back("text " + line);
    }
    void canvas(uint64_t key, uint64_t version, const Rect&,
                const std::function<void(PixelBuffer&)>&, float, size_t) override {
        said.push_back("canvas " + std::to_string(key) + "." + std::to_string(version));
    }
    void push_clip(const Rect& r) override { said.push_back("clip " + at(r)); }
    void pop_clip() override { said.push_back("pop clip"); }
    void push_mask(const std::string& image, const Rect&, MaskMode) override {
        said.push_back("mask " + image);
    }
    bool next_mask_pass() override {
        said.push_back("next pass");
        return --passes_left_ > 0;
    }
    void pop_mask() override { said.push_back("pop mask"); }

  private:
    static std::string at(const Rect& r) { return std::to_string(static_cast<int>(r.x)); }
    int passes_left_;
};

// A sheet: a picture, a clipped column with two values, a masked group holding a text, a canvas.
void draw_sheet(Painter& p, const std::string& value, float column_y) {
    p.image("paper.png", Rect{0, 0, 100, 50}, 1);
    p.push_clip(Rect{10, 10, 30, 20});
    p.text_line(value, TextStyle{}, Rect{10, column_y, 30, 10}, 1);
    p.text_line("31", TextStyle{}, Rect{10, column_y + 10, 30, 10}, 1);
    p.pop_clip();
    p.push_mask("fade.png", Rect{50, 10, 40, 20}, MaskMode::Luminance);
    p.gradient(Rect{0, 0, 100, 100}, Color{1, 2, 3, 255}, Color{4, 5, 6, 255}, 1);
    p.pop_mask();
    p.canvas(
        7, 1, Rect{0, 60, 20, 20}, [](PixelBuffer&) {}, 1, 0);
}

TEST(RecordedCalls, PartsAreWhatIsDrawnOutsideAnyClipOrMaskWithThePixelsTheyMayPaint) {
    RecordedCalls calls(twice);
    draw_sheet(calls, "30", 5);
    const auto& units = calls.units();
    ASSERT_EQ(units.size(), 4u);  // the picture, the column, the masked group, the canvas
    struct Case {
        const char* name;
        SDL_Rect bounds;
    };
    const Case cases[] = {
        // 200 × 100 pixels from (10, 20), a pixel more on each side.
        {"the picture", {9, 19, 202, 102}},
        // Texts reach past their boxes, but no further than the clip (60 × 40 from (30, 40)).
        {"the column", {29, 39, 62, 42}},
        // A gradient over all of the content, shown only within the mask's 80 × 40 from (110, 40).
        {"the masked group", {109, 39, 82, 42}},
        {"the canvas", {9, 139, 42, 42}},
    };
    for (size_t i = 0; i < units.size(); ++i) {
        const SDL_Rect& b = units[i].bounds;
        const SDL_Rect& want = cases[i].bounds;
        EXPECT_TRUE(b.x == want.x && b.y == want.y && b.w == want.w && b.h == want.h)
            << cases[i].name << ": " << b.x << "," << b.y << " " << b.w << "x" << b.h;
    }
    // A text's ink outside any clip may reach a box's height above and below it.
    RecordedCalls line(twice);
    line.text_line("Ag", TextStyle{}, Rect{0, 0, 50, 10}, 1);
    ASSERT_EQ(line.units().size(), 1u);
    EXPECT_LE(line.units()[0].bounds.y, 20 - 20);
    EXPECT_GE(line.units()[0].bounds.y + line.units()[0].bounds.h, 40 + 20);
}

TEST(RecordedCalls, APartsFingerprintFollowsWhatItAsksAndOnlyThat) {
    RecordedCalls first(twice), again(twice), turned(twice), moved(twice);
    draw_sheet(first, "30", 5);
    draw_sheet(again, "30", 5);
    draw_sheet(turned, "29", 5);  // another value in the column
    draw_sheet(moved, "30", 4);   // the column scrolled
    for (size_t i = 0; i < first.units().size(); ++i)
        EXPECT_EQ(first.units()[i].fingerprint, again.units()[i].fingerprint) << "part " << i;
    for (const RecordedCalls* other : {&turned, &moved}) {
        EXPECT_NE(first.units()[1].fingerprint, other->units()[1].fingerprint);
        for (size_t i : {0u, 2u, 3u})
            EXPECT_EQ(first.units()[i].fingerprint, other->units()[i].fingerprint) << "part " << i;
    }
    // Each kind of argument counts.
    auto print = [](const std::function<void(Painter&)>& draw) {
        RecordedCalls calls(twice);
        draw(calls);
        return calls.units().at(0).fingerprint;
    };
    const uint64_t base = print([](Painter& p) { p.image("a.png", Rect{0, 0, 10, 10}, 1); });
    EXPECT_NE(base, print([](Painter& p) { p.image("b.png", Rect{0, 0, 10, 10}, 1); }));
    EXPECT_NE(base, print([](Painter& p) { p.image("a.png", Rect{0, 0, 10, 10}, 0.5f); }));
    EXPECT_NE(base, print([](Painter& p) { p.image("a.png", Rect{0, 0, 10, 11}, 1); }));
    const TextStyle bold{FontStyle::Bold};
    EXPECT_NE(print([](Painter& p) {
                  p.text_line("x", TextStyle{}, Rect{0, 0, 9, 9}, 1);
              }),
              print([&](Painter& p) {
                  p.text_line("x", bold, Rect{0, 0, 9, 9}, 1);
              }));
    EXPECT_NE(print([](Painter& p) {
                  p.canvas(1, 1, Rect{0, 0, 9, 9}, nullptr, 1, 0);
              }),
              print([](Painter& p) {
                  p.canvas(1, 2, Rect{0, 0, 9, 9}, nullptr, 1, 0);
              }));
    // Cleared, it starts again.
    first.clear();
    EXPECT_TRUE(first.units().empty());
}

TEST(RecordedCalls, APartIsMadeAgainAsItCameAMaskedGroupForEveryPassAskedFor) {
    RecordedCalls calls(twice);
    draw_sheet(calls, "30", 5);
    Log log(3);
    for (const auto& unit : calls.units()) calls.replay(unit, log);
    const std::vector<std::string> want = {
        "image paper.png 0", "clip 10",    "text 30",   "text 31",    "pop clip",
        "mask fade.png",     "gradient 0", "next pass", "gradient 0", "next pass",
        "gradient 0",        "next pass",  "pop mask",  "canvas 7.1",
    };
    EXPECT_EQ(log.said, want);
}

}  // namespace
