// Pictures kept at the pixels they are drawn at, in an offscreen frame: a picture drawn at another
// size than its file's is scaled once however often it is drawn, and drawn as a fresh decoding at
// that scale draws it; past the budget the least recently drawn go (never one the frame draws) and
// come back the same; a picture whose size changes from frame to frame makes no copy per size; the
// first frame's pictures are read back from decoded copies, which a changed file no longer matches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/fonts.h"
#include "platform/backend/picture_file.h"
#include "platform/backend/sdl_painter.h"

namespace {

using namespace platform;

// A 60 × 40 picture of hard-edged stripes and a soft edge: scaling shows in every pixel.
std::vector<uint32_t> stripes(uint32_t alpha) {
    std::vector<uint32_t> px(size_t{60} * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint32_t r = (x / 3) % 2 ? 255 : 0, g = static_cast<uint32_t>(y * 6);
            const uint32_t a = x < 30 ? 255 : alpha;
            px[static_cast<size_t>(y) * 60 + static_cast<size_t>(x)] =
                (a << 24) | (r << 16) | (g << 8) | 0x40;
        }
    return px;
}

class PictureFrame : public ::testing::Test {
  protected:
    PictureFrame()
        : dir(std::filesystem::temp_directory_path() /
              ("respirello-pictures-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        write_png("a.png", stripes(255));
        write_png("b.png", stripes(128));
        write_png("c.png", stripes(255));
        surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        metrics.pixel_width = metrics.pixel_height = 100;
        metrics.content_width = metrics.content_height = 100;
        metrics.scale_x = metrics.scale_y = 1;
        metrics.content_scale_x = metrics.content_scale_y = 1;
        metrics.suffix_fallbacks = {""};
        fonts = std::make_unique<Fonts>(dir, 1.f);
        painter = make_painter();
    }
    ~PictureFrame() override {
        painter.reset();
        fonts.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::unique_ptr<SdlPainter> make_painter() {
        return std::make_unique<SdlPainter>(renderer, metrics, dir, *fonts);
    }
    void write_png(const std::string& name, std::vector<uint32_t> argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), 60, 40, 32, 60 * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        std::string error;
        ASSERT_TRUE(platform::save_png(s, dir / name, &error)) << error;
        SDL_FreeSurface(s);
    }
    // One frame of the picture at w × h units from (3, 5), over grey; its pixels.
    std::vector<uint32_t> draw(SdlPainter& p, const std::string& name, float w, float h) {
        Group root;
        auto bg = std::make_shared<GradientRect>(100.f, 100.f, Color{90, 90, 90, 255},
                                                 Color{90, 90, 90, 255});
        root.add(bg);
        auto image = std::make_shared<Image>(name, w, h);
        image->set_top_left(3, 5);
        root.add(image);
        p.frame(root);
        SDL_RenderPresent(renderer);
        std::vector<uint32_t> out(size_t{100} * 100);
        for (int y = 0; y < 100; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<ptrdiff_t>(y) * surface->pitch);
            std::copy(row, row + 100, out.begin() + static_cast<ptrdiff_t>(y) * 100);
        }
        return out;
    }

    std::filesystem::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    DisplayMetrics metrics{};
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<SdlPainter> painter;
};

TEST_F(PictureFrame, APictureAtAnotherSizeIsScaledOnceAndDrawnAsAFreshDecodingDrawsIt) {
    struct Case {
        const char* file;
        float w, h;
        bool scaled;
    };
    const Case cases[] = {
        {"a.png", 60, 40, false},  // its own size
        {"a.png", 61, 40, false},  // within a pixel: its own pixels
        {"a.png", 83, 57, true},   // larger, at no whole scale
        {"b.png", 41, 23, true},   // smaller, half of it half transparent
    };
    for (const auto& c : cases) {
        auto p = make_painter();
        const auto first = draw(*p, c.file, c.w, c.h);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(draw(*p, c.file, c.w, c.h), first) << c.file << c.w;
        EXPECT_EQ(p->picture_stats().decoded, 1u) << c.file << " " << c.w;
        EXPECT_EQ(p->picture_stats().scaled, c.scaled ? 1u : 0u) << c.file << " " << c.w;
        // Another painter, decoding afresh, draws the very same pixels.
        EXPECT_EQ(draw(*make_painter(), c.file, c.w, c.h), first) << c.file << " " << c.w;
    }
}

TEST_F(PictureFrame, ScalingFiltersInsteadOfPickingPixels) {
    // Stripes three pixels wide drawn 4/3 as wide: a filter blends their edges, picking nearest
    // pixels would give only full red or none.
    const auto px = draw(*painter, "a.png", 80, 40);
    bool blended = false;
    for (int x = 3; x < 43; ++x) {
        const uint32_t red = (px[size_t{20} * 100 + static_cast<size_t>(x)] >> 16) & 0xFF;
        blended = blended || (red > 20 && red < 235);
    }
    EXPECT_TRUE(blended);
}

TEST_F(PictureFrame, PastTheBudgetTheLeastRecentlyDrawnGoAndComeBackTheSame) {
    // Room for two pictures of 83 × 57 pixels.
    painter->set_picture_budget(size_t{83} * 57 * 4 * 2 + 100);
    const auto a = draw(*painter, "a.png", 83, 57);
    draw(*painter, "b.png", 83, 57);
    EXPECT_EQ(painter->picture_stats().dropped, 0u);
    draw(*painter, "c.png", 83, 57);  // a is the least recently drawn
    const auto after_c = painter->picture_stats();
    EXPECT_EQ(after_c.dropped, 1u);
    EXPECT_LE(after_c.bytes, size_t{83} * 57 * 4 * 2 + 100);
    draw(*painter, "b.png", 83, 57);  // kept: no decoding
    EXPECT_EQ(painter->picture_stats().decoded, 3u);
    EXPECT_EQ(draw(*painter, "a.png", 83, 57), a);  // decoded and scaled again, the same
    EXPECT_EQ(painter->picture_stats().decoded, 4u);
    EXPECT_EQ(painter->picture_stats().scaled, 4u);
}

TEST_F(PictureFrame, APictureLargerThanTheBudgetIsStillDrawnWhileItsFrameUsesIt) {
    painter->set_picture_budget(10);
    const auto px = draw(*painter, "a.png", 83, 57);
    EXPECT_EQ(draw(*make_painter(), "a.png", 83, 57), px);
    // Drawn in the next frame too: it was kept while drawn, let go once another frame came.
    draw(*painter, "c.png", 83, 57);
    EXPECT_EQ(painter->picture_stats().kept, 1u);
}

TEST_F(PictureFrame, APictureWhoseSizeChangesEveryFrameMakesNoCopyPerSize) {
    draw(*painter, "a.png", 83, 57);
    for (int w = 82; w > 40; w -= 3) draw(*painter, "a.png", static_cast<float>(w), 57);
    EXPECT_EQ(painter->picture_stats().scaled, 1u);
    EXPECT_EQ(painter->picture_stats().kept, 1u);
    // At rest again, drawn twice at one size: it gets a copy of that size.
    draw(*painter, "a.png", 44, 57);
    EXPECT_EQ(painter->picture_stats().scaled, 1u);
    const auto rested = draw(*painter, "a.png", 44, 57);
    EXPECT_EQ(painter->picture_stats().scaled, 2u);
    EXPECT_EQ(draw(*make_painter(), "a.png", 44, 57), rested);
}

TEST_F(PictureFrame, TheFirstFrameReadsDecodedCopiesWhileTheirFileIsUnchanged) {
    const auto copies = dir / "copies";
    auto first = make_painter();
    first->keep_decoded_copies(copies);
    const auto px = draw(*first, "a.png", 83, 57);
    EXPECT_EQ(first->picture_stats().from_copies, 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copies),
                            std::filesystem::directory_iterator()),
              1);
    auto second = make_painter();
    second->keep_decoded_copies(copies);
    EXPECT_EQ(draw(*second, "a.png", 83, 57), px);
    EXPECT_EQ(second->picture_stats().from_copies, 1u);
    EXPECT_EQ(second->picture_stats().decoded, 0u);
    // Another picture in the file: the copy no longer counts.
    write_png("a.png", stripes(10));
    auto third = make_painter();
    third->keep_decoded_copies(copies);
    const auto changed = draw(*third, "a.png", 83, 57);
    EXPECT_EQ(third->picture_stats().from_copies, 0u);
    EXPECT_EQ(third->picture_stats().decoded, 1u);
    EXPECT_NE(changed, px);
    EXPECT_EQ(draw(*make_painter(), "a.png", 83, 57), changed);
}

}  // namespace
