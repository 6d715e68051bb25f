// Masks, probed pixel by pixel in an offscreen frame: a group drawn through a mask image shows only
// where the mask lets it through (by alpha or by luminance), never outside the mask's area, keeps
// the colour of what is half transparent, and stays inside the clips around it. A mask that lets
// all through in its middle and fades or hides its edges (as a list's does) looks the same
// whichever way each part of it is drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/fonts.h"
#include "platform/backend/picture_file.h"
#include "platform/backend/sdl_painter.h"

namespace {

using namespace platform;

constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kRed{255, 0, 0, 255};

class MaskFrame : public ::testing::Test {
  protected:
    MaskFrame()
        : dir(std::filesystem::temp_directory_path() /
              ("respirello-mask-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        // Masks of 2 × 1 pixels (one of 10 × 1): the left side lets through, the right hides.
        write_png("half.png", {0xFFFFFFFF, 0x00FFFFFF});
        write_png("luma.png", {0xFFFFFFFF, 0xFF000000});
        write_png("full.png", {0xFFFFFFFF, 0xFFFFFFFF});
        std::vector<uint32_t> halves(10, 0xFFFFFFFF);
        std::fill(halves.begin() + 5, halves.end(), 0x00FFFFFF);
        write_png("half10.png", halves);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        metrics.pixel_width = metrics.pixel_height = 100;
        metrics.content_width = metrics.content_height = 100;
        metrics.scale_x = metrics.scale_y = 1;
        metrics.content_scale_x = metrics.content_scale_y = 1;
        metrics.suffix_fallbacks = {""};
        fonts = std::make_unique<Fonts>(dir, 1.f);
        painter = std::make_unique<SdlPainter>(renderer, metrics, dir, *fonts);
        root = std::make_shared<Group>();
        root->add(rect(0, 0, 100, 100, kBlue));
    }
    ~MaskFrame() override {
        painter.reset();
        fonts.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A picture of `argb` pixels, `width` to a row (one row when 0).
    void write_png(const std::string& name, std::vector<uint32_t> argb, int width = 0) {
        const int w = width > 0 ? width : static_cast<int>(argb.size());
        const int h = static_cast<int>(argb.size()) / w;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        std::string error;
        ASSERT_TRUE(platform::save_png(s, dir / name, &error)) << error;
        SDL_FreeSurface(s);
    }
    static std::shared_ptr<GradientRect> rect(float x, float y, float w, float h, Color c) {
        auto r = std::make_shared<GradientRect>(w, h, c, c);
        r->set_top_left(x, y);
        return r;
    }
    // A group masked over (10, 10, 80, 80), filled red.
    std::shared_ptr<Group> masked(const std::string& image, MaskMode mode) {
        auto g = root->add(std::make_shared<Group>());
        g->mask = Mask{image, Rect{10, 10, 80, 80}, mode};
        g->add(rect(0, 0, 100, 100, kRed));
        return g;
    }
    Color probe(int x, int y) {
        painter->frame(*root);
        SDL_RenderPresent(renderer);
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        const uint32_t p = row[x];
        return Color{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                     static_cast<uint8_t>(p), 255};
    }
    static void expect_near(Color got, Color want, const char* where) {
        EXPECT_NEAR(got.r, want.r, 3) << where;
        EXPECT_NEAR(got.g, want.g, 3) << where;
        EXPECT_NEAR(got.b, want.b, 3) << where;
    }

    std::filesystem::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    DisplayMetrics metrics{};
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<SdlPainter> painter;
    std::shared_ptr<Group> root;
};

TEST_F(MaskFrame, ByAlphaTheGroupShowsOnlyWhereTheMaskIsOpaque) {
    masked("half.png", MaskMode::Alpha);
    expect_near(probe(15, 50), kRed, "the mask's opaque side");
    expect_near(probe(85, 50), kBlue, "its transparent side");
    expect_near(probe(5, 50), kBlue, "left of the mask's area");
    expect_near(probe(15, 95), kBlue, "below it");
}

TEST_F(MaskFrame, ByLuminanceWhiteShowsAndBlackHides) {
    masked("luma.png", MaskMode::Luminance);
    expect_near(probe(15, 50), kRed, "white");
    expect_near(probe(85, 50), kBlue, "black");
    // The same picture by alpha lets everything through: it is opaque throughout.
    root->clear();
    root->add(rect(0, 0, 100, 100, kBlue));
    masked("luma.png", MaskMode::Alpha);
    expect_near(probe(85, 50), kRed, "opaque black, by alpha");
}

TEST_F(MaskFrame, HalfTransparentContentKeepsItsColour) {
    auto g = masked("full.png", MaskMode::Alpha);
    g->children().back()->alpha = 0.5f;
    expect_near(probe(50, 50), Color{128, 0, 128, 255}, "half red over blue");
}

TEST_F(MaskFrame, TheClipAroundAMaskedGroupStillHolds) {
    auto outer = root->add(std::make_shared<Group>());
    outer->clip = Rect{0, 0, 50, 100};
    auto g = outer->add(std::make_shared<Group>());
    g->mask = Mask{"full.png", Rect{10, 10, 80, 80}, MaskMode::Alpha};
    g->add(rect(0, 0, 100, 100, kRed));
    expect_near(probe(40, 50), kRed, "inside the clip");
    expect_near(probe(70, 50), kBlue, "outside the clip");
}

TEST_F(MaskFrame, AMaskPartlyOrWhollyOffTheFrameIsCutToIt) {
    auto g = masked("half10.png", MaskMode::Alpha);
    g->mask->area = Rect{-40, 10, 100, 80};  // its opaque half lies mostly off the frame
    expect_near(probe(2, 50), kRed, "the last of the opaque half");
    expect_near(probe(25, 50), kBlue, "the transparent half");
    g->mask->area = Rect{200, 200, 50, 50};
    expect_near(probe(50, 50), kBlue, "a mask off the frame shows nothing");
}

TEST_F(MaskFrame, NestedMasksBothApply) {
    auto outer = root->add(std::make_shared<Group>());
    outer->mask = Mask{"half.png", Rect{0, 0, 100, 100}, MaskMode::Alpha};  // left half
    auto inner = outer->add(std::make_shared<Group>());
    inner->mask = Mask{"luma.png", Rect{0, 0, 100, 50}, MaskMode::Luminance};  // top, left
    inner->add(rect(0, 0, 100, 100, kRed));
    expect_near(probe(10, 25), kRed, "let through by both");
    expect_near(probe(10, 75), kBlue, "outside the inner mask's area");
    expect_near(probe(90, 25), kBlue, "hidden by both");
}

// Masks of 16 × 16 pixels, stretched over 80 × 80 (5 frame pixels a mask pixel), probed at the
// middle of regions three mask pixels wide, where the smooth scaling gives the mask's own value.
struct EdgeCase {
    const char* name;
    const char* mask;
    float content_alpha;           // of the red rectangle drawn through the mask
    std::optional<Rect> clip;      // a clip around the masked group
    bool inner_half_mask = false;  // the red drawn through a second mask, its left half only
    std::vector<std::tuple<int, int, Color, const char*>> probes;
};

constexpr Color kHalfRed{128, 0, 127, 255};    // red let through half over blue
constexpr Color kQuarterRed{64, 0, 191, 255};  // half red let through half

TEST_F(MaskFrame, AMaskWithAnOpenMiddleAndFadingEdgesShowsTheSameWhicheverPartDrawsIt) {
    // "faded": a black border one pixel wide, three grey rows (half) at the top and the bottom,
    // white between. "ell": white over the top half and the left half, black at the bottom right,
    // so part of what lets all through lies outside any one rectangle of it.
    std::vector<uint32_t> faded(256), ell(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool border = x == 0 || x == 15 || y == 0 || y == 15;
            const bool grey = y <= 3 || y >= 12;
            faded[static_cast<size_t>(y) * 16 + static_cast<size_t>(x)] = border ? 0xFF000000
                                                                          : grey ? 0xFF808080
                                                                                 : 0xFFFFFFFF;
            ell[static_cast<size_t>(y) * 16 + static_cast<size_t>(x)] =
                x < 8 || y < 8 ? 0xFFFFFFFF : 0xFF000000;
        }
    write_png("faded.png", faded, 16);
    write_png("ell.png", ell, 16);
    // Mask rows 1–3 cover frame rows 15–29, 4–11 rows 30–69; column 0 frame columns 10–14.
    const std::vector<EdgeCase> cases = {
        {"opaque content",
         "faded.png",
         1,
         std::nullopt,
         false,
         {{50, 50, kRed, "the open middle"},
          {50, 22, kHalfRed, "the grey top"},
          {50, 77, kHalfRed, "the grey bottom"},
          {11, 50, kBlue, "the black border"},
          {50, 5, kBlue, "above the mask"}}},
        {"half transparent content",
         "faded.png",
         0.5f,
         std::nullopt,
         false,
         {{50, 50, kHalfRed, "the open middle"},
          {50, 22, kQuarterRed, "the grey top"},
          {11, 50, kBlue, "the black border"}}},
        {"a clip across the middle and the fades",
         "faded.png",
         1,
         Rect{0, 0, 50, 100},
         false,
         {{40, 50, kRed, "the middle, inside the clip"},
          {70, 50, kBlue, "the middle, outside it"},
          {40, 22, kHalfRed, "the grey top, inside the clip"},
          {70, 22, kBlue, "the grey top, outside it"}}},
        {"a mask inside the middle and the fades",
         "faded.png",
         1,
         std::nullopt,
         true,
         {{30, 50, kRed, "the middle, left"},
          {70, 50, kBlue, "the middle, right"},
          {30, 22, kHalfRed, "the grey top, left"},
          {70, 22, kBlue, "the grey top, right"}}},
        {"half transparent content under an L",
         "ell.png",
         0.5f,
         std::nullopt,
         false,
         {{80, 20, kHalfRed, "the top right"},
          {20, 80, kHalfRed, "the bottom left"},
          {20, 20, kHalfRed, "the top left"},
          {80, 80, kBlue, "the black bottom right"}}},
    };
    for (const auto& c : cases) {
        root->clear();
        root->add(rect(0, 0, 100, 100, kBlue));
        auto g = root->add(std::make_shared<Group>());
        g->mask = Mask{c.mask, Rect{10, 10, 80, 80}, MaskMode::Luminance};
        g->clip = c.clip;
        std::shared_ptr<Group> holder = g;
        if (c.inner_half_mask) {
            holder = g->add(std::make_shared<Group>());
            holder->mask = Mask{"half10.png", Rect{0, 0, 100, 100}, MaskMode::Alpha};
        }
        holder->add(rect(0, 0, 100, 100, kRed))->alpha = c.content_alpha;
        for (const auto& [x, y, want, where] : c.probes)
            expect_near(probe(x, y), want, (std::string(c.name) + ": " + where).c_str());
    }
}

TEST_F(MaskFrame, ColumnsApartUnderTheFadesShowEachAndLeaveTheGapsAsTheyWere) {
    // A wheel's columns of values: red at 15–29, 55–69 and 75–84, so a wide gap between the first
    // two and a narrow one between the last two, under a mask that fades its top and bottom.
    std::vector<uint32_t> faded(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            faded[static_cast<size_t>(y) * 16 + static_cast<size_t>(x)] =
                y <= 3 || y >= 12 ? 0xFF808080 : 0xFFFFFFFF;
    write_png("fades.png", faded, 16);
    auto g = root->add(std::make_shared<Group>());
    g->mask = Mask{"fades.png", Rect{10, 10, 80, 80}, MaskMode::Luminance};
    for (const auto& [left, width] : {std::pair{15.f, 15.f}, {55.f, 15.f}, {75.f, 10.f}})
        g->add(rect(left, 0, width, 100, kRed));
    const std::tuple<int, int, Color, const char*> probes[] = {
        {15, 22, kHalfRed, "the first column's left edge, in the top fade"},
        {29, 22, kHalfRed, "its right edge"},
        {30, 22, kBlue, "just past it"},
        {45, 22, kBlue, "the wide gap"},
        {54, 22, kBlue, "just before the second column"},
        {55, 22, kHalfRed, "its left edge"},
        {69, 22, kHalfRed, "its right edge"},
        {72, 22, kBlue, "the narrow gap"},
        {75, 22, kHalfRed, "the third column"},
        {84, 77, kHalfRed, "its right edge, in the bottom fade"},
        {87, 77, kBlue, "beside it"},
        {45, 77, kBlue, "the wide gap, in the bottom fade"},
        {62, 50, kRed, "the open middle"},
        {45, 50, kBlue, "the wide gap there"},
    };
    for (const auto& [x, y, want, where] : probes) expect_near(probe(x, y), want, where);
}

}  // namespace
