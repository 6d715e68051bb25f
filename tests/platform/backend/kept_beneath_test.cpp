// The screen beneath an overlay, kept as one picture: while the overlay animates over a screen
// that stays as it is, the screen is drawn once and copied, except where an opaque picture in front
// paints over it; a change beneath draws it again; the picture goes when nothing lies in front any
// more. Every frame so composed has the very pixels of the whole tree drawn at once (by a painter
// that draws every frame whole), through every step of an overlay's life (coming in, sliding
// between pixels, a change beneath, an opaque picture in front, faded or clipped, an alert over it,
// going away), with pictures, texts, gradients, masks, canvases and a screen that reaches under the
// letterbox bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/fonts.h"
#include "platform/backend/picture_file.h"
#include "platform/backend/sdl_painter.h"
#include "platform/display/stage.h"

namespace {

using namespace platform;

// 150 × 200 pixels showing 100 × 160 units at 1.25, the content 12.5 pixels from the left and 20
// from the top: bars on every side, and edges that fall between pixels.
constexpr int kWidth = 150, kHeight = 200;

// A node that paints its own pixels, as a map does.
class Canvas final : public Node {
  public:
    uint64_t version = 1;
    std::string_view type() const override { return "canvas"; }
    void draw(Painter& painter, const Transform& world) const override {
        const uint64_t v = version;
        painter.canvas(
            41, v, world.map(local_bounds()),
            [v](PixelBuffer& b) {
                for (int row = 0; row < b.height; ++row)
                    for (int col = 0; col < b.width; ++col)
                        b.pixels[static_cast<ptrdiff_t>(row) * b.pitch + col] =
                            ((col + row + static_cast<int>(v)) % 3 ? 0x80FF8000u : 0xFF0040C0u);
            },
            world.alpha, 0);
    }
};

std::shared_ptr<GradientRect> rect(float x, float y, float w, float h, Color top, Color bottom) {
    auto r = std::make_shared<GradientRect>(w, h, top, bottom);
    r->set_top_left(x, y);
    return r;
}

class KeptBeneath : public ::testing::Test {
  protected:
    KeptBeneath()
        : dir(std::filesystem::temp_directory_path() /
              ("respirello-beneath-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        // A picture half opaque, half translucent, in hard stripes; a mask fading left to right.
        std::vector<uint32_t> stripes(size_t{24} * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                stripes[static_cast<size_t>(y) * 24 + static_cast<size_t>(x)] =
                    (x < 12 ? 0xFF000000u : 0x80000000u) | ((x / 2) % 2 ? 0xFF2000u : 0x10A0F0u);
        write_png("stripes.png", stripes, 24);
        std::vector<uint32_t> fade(8);
        for (size_t i = 0; i < fade.size(); ++i)
            fade[i] = (static_cast<uint32_t>(255 - i * 32) << 24) | 0xFFFFFF;
        write_png("fade.png", fade, 8);
        std::vector<uint32_t> speckled(size_t{20} * 16);
        for (size_t i = 0; i < speckled.size(); ++i)
            speckled[i] = 0xFF000000u | (i % 7 ? 0xF0E8D0u : 0x3050A0u);
        write_png("paper.png", speckled, 20);

        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        metrics.pixel_width = kWidth;
        metrics.pixel_height = kHeight;
        metrics.content_width = 100;
        metrics.content_height = 128;
        metrics.scale_x = metrics.scale_y = 1.25f;
        metrics.content_scale_x = metrics.content_scale_y = 1.25f;
        metrics.origin_px_x = 12.5f;
        metrics.origin_px_y = 20;
        metrics.suffix_fallbacks = {""};
        fonts = std::make_unique<Fonts>(RESPIRELLO_RESOURCES, 1.25f);
        painter = make_painter();
        build();
    }
    ~KeptBeneath() override {
        painter.reset();
        reference.reset();
        stage.reset();
        fonts.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::unique_ptr<SdlPainter> make_painter() {
        return std::make_unique<SdlPainter>(renderer, metrics, dir, *fonts);
    }
    void write_png(const std::string& name, std::vector<uint32_t> argb, int w) {
        const int h = static_cast<int>(argb.size()) / w;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        std::string error;
        ASSERT_TRUE(platform::save_png(s, dir / name, &error)) << error;
        SDL_FreeSurface(s);
    }

    // The therapy list and its tab bar; the new-reminder sheet, not yet on the stage.
    void build() {
        stage = std::make_unique<Stage>();
        screen = stage->screens().add(std::make_shared<Group>());
        // Wider than the content: its edges lie under the bars.
        screen->add(rect(-20, -10, 140, 150, Color{250, 240, 200, 255}, Color{90, 120, 200, 255}));
        auto picture = screen->add(std::make_shared<Image>("stripes.png", 37, 23));
        picture->set_top_left(5.3f, 7.7f);
        row = screen->add(std::make_shared<Text>("08:00 Ventolin", TextStyle{}, 0, false, *fonts));
        row->set_top_left(6, 40);
        auto faded = screen->add(std::make_shared<Group>());
        faded->mask = Mask{"fade.png", Rect{0, 60, 100, 30}, MaskMode::Alpha};
        faded->add(rect(0, 55, 100, 40, Color{200, 0, 0, 255}, Color{200, 0, 0, 255}));
        faded
            ->add(
                std::make_shared<Text>("Aerius", TextStyle{FontStyle::Bold, 18}, 0, false, *fonts))
            ->set_top_left(30, 62);
        canvas = screen->add(std::make_shared<Canvas>());
        canvas->width = 20;
        canvas->height = 14;
        canvas->set_top_left(70, 95);
        stage->front().add(rect(0, 113, 100, 15, Color{30, 30, 30, 230}, Color{0, 0, 0, 255}));

        // An opaque picture under half of the sheet, a translucent one over all of it.
        sheet = std::make_shared<Group>();
        paper = sheet->add(std::make_shared<Image>("paper.png", 100, 40));
        paper->set_top_left(0, 40);
        sheet->add(rect(0, 0, 100, 80, Color{255, 255, 255, 200}, Color{220, 230, 255, 240}));
        wheel = sheet->add(
            std::make_shared<Text>("20 : 30", TextStyle{FontStyle::Bold, 20}, 0, false, *fonts));
        wheel->set_top_left(25, 20);
        alert = std::make_shared<Group>();
        alert->add(rect(0, 0, 100, 128, Color{0, 0, 0, 100}, Color{0, 0, 0, 100}));
        alert->add(rect(15, 40, 70, 40, Color{240, 240, 240, 250}, Color{240, 240, 240, 250}));
    }

    std::vector<uint32_t> pixels() {
        SDL_RenderPresent(renderer);
        std::vector<uint32_t> out(size_t{kWidth} * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const auto* r =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<ptrdiff_t>(y) * surface->pitch);
            std::copy(r, r + kWidth, out.begin() + static_cast<ptrdiff_t>(y) * kWidth);
        }
        return out;
    }
    // A frame as the host draws it: composed as the stage says.
    std::vector<uint32_t> composed() {
        stage->take_dirty();
        painter->frame(stage->root(), stage->composition());
        return pixels();
    }
    // The same tree drawn whole, every frame, by a painter of the same history (its pictures
    // drawn at the same sizes, frame after frame).
    std::vector<uint32_t> whole() {
        if (!reference) reference = make_painter();
        reference->frame(stage->root());
        return pixels();
    }

    std::filesystem::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    DisplayMetrics metrics{};
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<SdlPainter> painter, reference;
    std::unique_ptr<Stage> stage;
    std::shared_ptr<Group> screen, sheet, alert;
    std::shared_ptr<Text> row, wheel;
    std::shared_ptr<Image> paper;
    std::shared_ptr<Canvas> canvas;
};

// Where the first differing pixel lies, for the failure's message.
std::string first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "first at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                   ")";
    return a.size() == b.size() ? "none" : "sizes differ";
}

TEST_F(KeptBeneath, EveryComposedFrameHasThePixelsOfTheWholeTreeDrawnAtOnce) {
    struct Step {
        const char* name;
        std::function<void()> apply;
        bool kept;  // whether the frame is composed over a kept picture
    };
    const Step steps[] = {
        {"the list alone", [] {}, false},
        {"the sheet comes in, below the screen",
         [this] {
             stage->overlay().insert(sheet);
             sheet->set_top_left(0, 128);
         },
         true},
        {"it slides up, between pixels", [this] { sheet->y = 71.3f; }, true},
        {"it rests", [this] { sheet->y = 48; }, true},
        {"it stays at rest: its parts join the kept picture", [] {}, true},
        {"the wheel turns", [this] { wheel->set_text("21 : 35"); }, true},
        {"it turns on, over the picture kept without it", [this] { wheel->set_text("22 : 40"); },
         true},
        {"a row beneath changes", [this] { row->set_text("09:30 Aerius"); }, true},
        {"the canvas beneath paints anew", [this] { canvas->version = 2; }, true},
        {"the wheel turns again", [this] { wheel->y += 3.4f; }, true},
        {"the sheet's picture grows over the whole content",
         [this] {
             paper->set_top_left(0, -48);
             paper->height = 128;
         },
         true},
        {"it rests at that size", [] {}, true},
        {"and is drawn from a copy of that size", [] {}, true},
        {"the sheet moves between pixels", [this] { sheet->x = 0.3f; }, true},
        {"the sheet fades", [this] { sheet->alpha = 0.7f; }, true},
        {"the overlay is clipped",
         [this] {
             sheet->alpha = 1;
             stage->overlay().clip = Rect{0, 0, 100, 100};
         },
         true},
        {"the clip goes", [this] { stage->overlay().clip.reset(); }, true},
        {"an alert over the sheet", [this] { stage->alerts().insert(alert); }, true},
        {"the sheet goes, the alert stays", [this] { sheet->remove_from_parent(); }, true},
        {"the screen beneath moves under the bars", [this] { screen->x = -7.6f; }, true},
        {"it slides away, baring the frame", [this] { screen->x = -36.2f; }, true},
        {"the alert goes", [this] { alert->remove_from_parent(); }, false},
        {"the sheet comes back", [this] { stage->overlay().insert(sheet); }, true},
    };
    for (const auto& step : steps) {
        step.apply();
        const auto got = composed();
        EXPECT_EQ(painter->beneath_stats().kept, step.kept) << step.name;
        const auto want = whole();
        EXPECT_TRUE(got == want) << step.name << ": " << first_difference(got, want);
    }
}

TEST_F(KeptBeneath, TheScreenBeneathIsDrawnOnceWhileTheOverlayAnimatesAndAgainWhenItChanges) {
    composed();
    EXPECT_EQ(painter->beneath_stats().drawn, 0u);  // nothing in front: drawn as it is
    EXPECT_FALSE(painter->beneath_stats().kept);

    stage->overlay().insert(sheet);
    for (int i = 0; i <= 10; ++i) {
        sheet->y = 128 - 8.f * static_cast<float>(i);
        wheel->set_text(std::to_string(i) + " : 30");
        composed();
    }
    EXPECT_EQ(painter->beneath_stats().drawn, 1u) << "the sheet slid over a screen at rest";
    EXPECT_EQ(painter->beneath_stats().copied, 11u);
    EXPECT_TRUE(painter->beneath_stats().kept);
    // The sheet moving as a whole stays out of the picture, and so does the bar in front, which
    // stays as it is but lies over the sheet.
    EXPECT_EQ(painter->beneath_stats().front_parts, 4u);  // paper, veil, wheel, bar
    EXPECT_EQ(painter->beneath_stats().front_kept, 0u);

    row->set_text("09:30 Aerius");
    composed();
    EXPECT_EQ(painter->beneath_stats().drawn, 2u) << "a change beneath";
    EXPECT_EQ(painter->beneath_stats().front_kept, 4u) << "the sheet at rest joins the picture";
    composed();
    EXPECT_EQ(painter->beneath_stats().drawn, 2u) << "nothing changed";
    wheel->y += 1;
    composed();
    EXPECT_EQ(painter->beneath_stats().drawn, 3u) << "the wheel turned: the picture without it";
    // The paper and the veil under the wheel stay in it; the bar, drawn after the wheel and
    // within reach of its ink, goes out with it.
    EXPECT_EQ(painter->beneath_stats().front_kept, 2u);
    for (int i = 0; i < 3; ++i) {
        wheel->y += 1;
        wheel->set_text(std::to_string(i) + " : 45");
        composed();
    }
    EXPECT_EQ(painter->beneath_stats().drawn, 3u) << "the wheel turns on over the same picture";
    EXPECT_EQ(painter->beneath_stats().front_kept, 2u);
    EXPECT_EQ(painter->beneath_stats().copied, 17u);

    sheet->remove_from_parent();
    composed();
    EXPECT_FALSE(painter->beneath_stats().kept) << "released when the overlay closed";
    EXPECT_EQ(painter->beneath_stats().copied, 17u);

    stage->overlay().insert(sheet);
    composed();
    EXPECT_EQ(painter->beneath_stats().drawn, 4u) << "a new overlay draws the screen afresh";
    EXPECT_EQ(painter->beneath_stats().front_kept, 0u) << "nothing in front known to stay yet";

    // What an opaque picture in front paints over is not copied, unless it is faded or clipped.
    const uint64_t frame_pixels = uint64_t{kWidth} * kHeight;
    // The sheet's lower half, 125 × 50 pixels from (13, 130), is an opaque picture.
    EXPECT_EQ(painter->beneath_stats().copied_pixels, frame_pixels - uint64_t{124} * 49);
    paper->set_top_left(0, -48);
    paper->height = 128;
    composed();  // stretched from the copy it had while its size changes
    composed();  // its copy at this size is made
    composed();
    // The picture changed on its own: it is drawn in every frame, and so is all that lies over it.
    EXPECT_EQ(painter->beneath_stats().front_kept, 0u);
    // Left bare: the bars, and the last row and column of the picture's pixels.
    const uint64_t bare = frame_pixels - uint64_t{124} * 159;
    EXPECT_EQ(painter->beneath_stats().copied_pixels, bare);
    sheet->alpha = 0.7f;
    composed();
    EXPECT_EQ(painter->beneath_stats().copied_pixels, frame_pixels) << "faded";
    sheet->alpha = 1;
    stage->overlay().clip = Rect{0, 0, 100, 128};
    composed();
    EXPECT_EQ(painter->beneath_stats().copied_pixels, frame_pixels) << "clipped";
    stage->overlay().clip.reset();
    composed();
    EXPECT_EQ(painter->beneath_stats().copied_pixels, bare);
    EXPECT_EQ(painter->beneath_stats().drawn, 4u) << "nothing changed beneath";

    // A frame of the whole tree keeps nothing.
    painter->frame(stage->root());
    EXPECT_FALSE(painter->beneath_stats().kept);
}

}  // namespace
