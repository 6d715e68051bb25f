// The picker wheel: a column follows the finger and comes to rest on a value, stops at its first
// and last value, carries on after a flick (a few values for a slow stroke, a dozen and more for a
// fast one), and each column turns on its own; a band across the columns marks the selected row,
// where the painter is asked to draw it, and whole pixels on each device's scale.
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/fonts.h"
#include "platform/backend/sdl_painter.h"
#include "platform/widget/picker_wheel.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

std::vector<std::string> two_digits(int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back((i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

// Records the rectangles and text lines it is asked to draw.
class CallPainter final : public Painter {
  public:
    struct Fill {
        Rect r;
        Color c;
    };
    struct Line {
        std::string text;
        Rect r;
    };
    void gradient(const Rect& r, Color top, Color, float) override { fills.push_back({r, top}); }
    void image(const std::string&, const Rect&, float) override {}
    void text_line(const std::string& line, const TextStyle&, const Rect& r, float) override {
        lines.push_back({line, r});
    }
    void canvas(uint64_t, uint64_t, const Rect&, const std::function<void(PixelBuffer&)>&, float,
                size_t) override {}
    void push_clip(const Rect&) override {}
    void pop_clip() override {}
    void push_mask(const std::string&, const Rect&, MaskMode) override {}
    void pop_mask() override {}
    std::vector<Fill> fills;
    std::vector<Line> lines;
};

bool same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class PickerTest : public WidgetFixture {
  protected:
    PickerTest() {
        picker = std::make_shared<PickerWheel>(loop, clock, display, 280, 220, 44);
        picker->set_top_left(20, 100);
        picker->add_column(two_digits(24), 140, TextStyle{});
        picker->add_column(two_digits(60), 140, TextStyle{});
        picker->select(0, 7);
        picker->select(1, 11);
        stage.screens().insert(picker);
    }
    // A finger moving at speed (units per ms) in steps of 16 ms, lifted at once; the values the
    // column moved. With together, the moves come two at a time, as input read in one batch.
    long stroke(float x, float speed, int steps, bool together = false) {
        const auto column = *picker->column_at(x);
        const long from = static_cast<long>(picker->selected_index(column));
        down(x, kMiddle);
        for (int i = 1; i <= steps; ++i) {
            clock.advance(16);
            loop.run_due();
            const float y = kMiddle - speed * 16 * static_cast<float>(i);
            if (together) move(x, y + speed * 8);
            move(x, y);
        }
        up(x, kMiddle - speed * 16 * static_cast<float>(steps));
        settle();
        return static_cast<long>(picker->selected_index(column)) - from;
    }
    std::shared_ptr<PickerWheel> picker;
    static constexpr float kHours = 90, kMinutes = 230, kMiddle = 210;
};

TEST_F(PickerTest, StartsWhereItWasPutAndReadsBackAsText) {
    EXPECT_EQ(picker->selected_value(0), "07");
    EXPECT_EQ(picker->selected_value(1), "11");
    EXPECT_EQ(picker->text_value(), "07 11");
}

TEST_F(PickerTest, ADragComesToRestOnTheNearestValue) {
    struct Case {
        float dy;
        const char* hour;
    };
    // Each band is 44 units: up by 2.4 bands is two values on, by 2.6 three.
    const Case cases[] = {{-44 * 2.4f, "09"}, {44 * 2.6f, "06"}, {-10, "06"}, {-30, "07"}};
    for (const auto& c : cases) {
        drag(kHours, kMiddle, c.dy);
        settle();
        EXPECT_EQ(picker->selected_value(0), c.hour) << "after a drag of " << c.dy;
        EXPECT_FALSE(picker->moving());
        EXPECT_EQ(picker->selected_value(1), "11") << "the other column stays";
    }
}

TEST_F(PickerTest, AColumnStopsAtItsFirstAndLastValue) {
    drag(kMinutes, kMiddle, -44 * 100);
    settle();
    EXPECT_EQ(picker->selected_value(1), "59");
    drag(kMinutes, kMiddle, 44 * 100);
    settle();
    EXPECT_EQ(picker->selected_value(1), "00");
    picker->select(0, 99);
    EXPECT_EQ(picker->selected_value(0), "23") << "select is clamped to the values";
}

TEST_F(PickerTest, AFlickCarriesTheColumnOnAndItStillRestsOnAValue) {
    drag(kMinutes, kMiddle, -120, true);
    const size_t lifted = picker->selected_index(1);
    EXPECT_TRUE(picker->moving());
    settle();
    EXPECT_FALSE(picker->moving());
    EXPECT_GT(picker->selected_index(1), lifted) << "the flick carried on past the finger";
}

TEST_F(PickerTest, ASlowStrokeMovesAFewValuesAFastFlickADozenAndMore) {
    struct Case {
        const char* what;
        float speed;  // units per ms
        int steps;
        bool together;
        long least, most;
    };
    const Case cases[] = {
        {"a slow stroke", 0.25f, 6, false, 2, 4},
        {"a steady stroke", 0.6f, 6, false, 5, 9},
        {"a fast flick", 2.f, 5, false, 12, 30},
        {"a fast flick read in batches", 2.f, 5, true, 12, 30},
    };
    for (const auto& c : cases) {
        picker->select(1, 11);
        const long moved = stroke(kMinutes, c.speed, c.steps, c.together);
        EXPECT_GE(moved, c.least) << c.what;
        EXPECT_LE(moved, c.most) << c.what;
        EXPECT_FALSE(picker->moving()) << c.what;
        EXPECT_EQ(picker->selected_value(0), "07") << c.what << ": the other column stays";
    }
    picker->select(0, 10);
    EXPECT_EQ(stroke(kHours, -2.f, 5), -10) << "flicked down, the first value stops it";
    EXPECT_EQ(picker->selected_value(0), "00");
}

TEST_F(PickerTest, AFlingComesToRestWhereTheWheelSaidItWould) {
    for (const float speed : {0.1f, 0.3f, 0.7f, 1.1f, 1.6f, 2.2f, -0.4f, -1.5f}) {
        picker->select(1, 30);
        const float travel = -speed * 16 * 5;
        const size_t expected = picker->landing_index(1, travel, -speed);
        stroke(kMinutes, speed, 5);
        EXPECT_EQ(picker->selected_index(1), expected) << "at " << speed << " units/ms";
    }
}

TEST_F(PickerTest, TheBandLiesAtTheSelectedRowAcrossBothColumns) {
    const PickerBand band{Color{10, 20, 30, 40}, Color{50, 60, 70, 200}, 1};
    picker->set_band(band);
    struct Case {
        size_t column, index;
    };
    const Case cases[] = {{0, 0}, {0, 9}, {0, 23}, {1, 0}, {1, 33}, {1, 59}};
    for (const auto& c : cases) {
        picker->select(c.column, c.index);
        CallPainter painter;
        picker->draw(painter, picker->world_transform());
        std::vector<Rect> tints, edges;
        for (const auto& f : painter.fills) {
            if (same(f.c, band.tint)) tints.push_back(f.r);
            if (same(f.c, band.line)) edges.push_back(f.r);
        }
        ASSERT_EQ(tints.size(), 1u);
        ASSERT_EQ(edges.size(), 2u);
        const Rect top = edges[0].y < edges[1].y ? edges[0] : edges[1];
        const Rect bottom = edges[0].y < edges[1].y ? edges[1] : edges[0];
        const Rect r{top.x, top.y, top.w, bottom.bottom() - top.y};  // the whole band
        EXPECT_FLOAT_EQ(r.x, 20);
        EXPECT_FLOAT_EQ(r.w, 280) << "across both columns";
        EXPECT_FLOAT_EQ(r.y, 100 + 88) << "the row on the centre line";
        EXPECT_FLOAT_EQ(r.h, 44);
        EXPECT_FLOAT_EQ(bottom.w, 280);
        EXPECT_FLOAT_EQ(tints[0].w, 280);
        EXPECT_FLOAT_EQ(tints[0].y, top.bottom()) << "the tint between the lines";
        EXPECT_FLOAT_EQ(tints[0].bottom(), bottom.y);
        EXPECT_FLOAT_EQ(top.h, 1) << "one unit, two pixels at this scale";
        EXPECT_FLOAT_EQ(bottom.h, 1);
        // Within the band, in each column, only the selected value is drawn.
        for (size_t column = 0; column < 2; ++column) {
            const float left = 20 + 140 * static_cast<float>(column);
            std::set<std::string> inside;
            for (const auto& l : painter.lines)
                if (l.r.cx() >= left && l.r.cx() < left + 140 && l.r.cy() > r.y &&
                    l.r.cy() < r.bottom())
                    inside.insert(l.text);
            EXPECT_EQ(inside, std::set<std::string>{picker->selected_value(column)})
                << "column " << column + 1 << " at " << c.index;
        }
    }
    // Turned by a finger, the band still lies over the value it came to rest on.
    drag(kHours, kMiddle, -44 * 3.2f);
    settle();
    CallPainter painter;
    picker->draw(painter, picker->world_transform());
    bool found = false;
    for (const auto& l : painter.lines)
        if (l.text == picker->selected_value(0) && l.r.cx() < 160)
            found = found || std::abs(l.r.cy() - (100 + 110)) < 0.5f;
    EXPECT_TRUE(found) << "the value at rest is centred on the band's row";
}

// The band drawn by the SDL painter at each device's scale: whole rows of pixels, its two lines
// as thick as each other, the tint between them, the background outside.
TEST(PickerBandPixels, WholePixelsOnEveryScale) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("respirello-band-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Color white{255, 255, 255, 255};
    const PickerBand band{Color{11, 31, 75, 28}, Color{11, 31, 75, 110}, 1};
    // iphone5 (640 pixels for 320 units), nexus-one (480), ipad (768 × 1024 for 320 × 480).
    for (const float scale : {2.f, 1.5f, 1024.f / 480.f}) {
        DisplayMetrics m{};
        m.content_width = 320;
        m.content_height = 480;
        m.pixel_width = static_cast<int>(std::lround(320 * scale));
        m.pixel_height = static_cast<int>(std::lround(480 * scale));
        m.scale_x = m.scale_y = scale;
        m.content_scale_x = m.content_scale_y = 1 / scale;
        m.suffix_fallbacks = {""};
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, m.pixel_width, m.pixel_height, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        {
            Fonts fonts(dir, scale);
            SdlPainter painter(renderer, m, dir, fonts);
            FixedMeasurer measurer;
            Display display(m, measurer);
            VirtualClock clock(0);
            EventLoop loop(clock);
            auto root = std::make_shared<Group>();
            auto back = root->add(display.new_rect(320, 480, white));
            back->set_top_left(0, 0);
            auto picker =
                root->add(std::make_shared<PickerWheel>(loop, clock, display, 280, 220, 44));
            picker->set_top_left(20, 134);
            picker->add_column(two_digits(24), 140, TextStyle{});
            picker->add_column(two_digits(60), 140, TextStyle{});
            picker->set_band(band);
            painter.frame(*root);
            SDL_RenderPresent(renderer);
        }
        auto pixel = [&](int x, int y) {
            const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                              static_cast<ptrdiff_t>(y) * surface->pitch;
            return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
        };
        // A column of pixels left of the values: white, a line, the tint, a line, white.
        const int x = static_cast<int>(std::lround(30 * scale));
        std::vector<std::pair<uint32_t, int>> runs;  // colour, rows
        for (int y = static_cast<int>((134 + 88 - 6) * scale);
             y < static_cast<int>((134 + 132 + 6) * scale); ++y) {
            if (runs.empty() || runs.back().first != pixel(x, y)) runs.push_back({pixel(x, y), 0});
            ++runs.back().second;
        }
        std::string seen;
        for (const auto& [colour, rows] : runs)
            seen += std::to_string(colour) + "×" + std::to_string(rows) + " ";
        ASSERT_EQ(runs.size(), 5u) << "at scale " << scale << ": " << seen;
        EXPECT_EQ(runs[0].first, 0xFFFFFFu);
        EXPECT_EQ(runs[4].first, 0xFFFFFFu);
        EXPECT_EQ(runs[1].first, runs[3].first) << "both lines alike";
        EXPECT_NE(runs[1].first, 0xFFFFFFu);
        EXPECT_EQ(runs[1].second, runs[3].second) << "both lines as thick at scale " << scale;
        EXPECT_EQ(runs[1].second, std::lround(scale)) << "one unit, in whole pixels";
        EXPECT_NE(runs[2].first, runs[1].first);
        EXPECT_NEAR(runs[1].second * 2 + runs[2].second, 44 * scale, 1.01) << "one row high";
        // Where the band's top lies, to the pixel.
        EXPECT_EQ(static_cast<int>((134 + 88 - 6) * scale) + runs[0].second,
                  static_cast<int>(std::lround((134 + 88) * scale)));
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(PickerTest, ATouchOutsideTheColumnsTurnsNothing) {
    down(10, kMiddle);  // left of the wheel
    move(10, kMiddle - 200);
    up(10, kMiddle - 200);
    settle();
    EXPECT_EQ(picker->text_value(), "07 11");
}

}  // namespace
