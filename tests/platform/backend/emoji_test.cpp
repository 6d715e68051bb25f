// Emoji drawn from the colour emoji face, probed in an offscreen frame: a therapy's label with a
// pill shows colour where the pill stands, at sizes of the app's texts, the line as wide as it
// measures; without the emoji face (its file missing, not a font, a font of no colour) the pill
// is DejaVu's missing-glyph box as before and nothing else changes. A face whose file fills only
// after the first texts were drawn (a page fetches it then) draws those texts again in colour,
// measured again, and leaves the others as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/backend/fonts.h"
#include "platform/backend/sdl_painter.h"
#include "platform/display/display.h"
#include "platform/display/stage.h"

namespace {

using namespace platform;

const std::string kPill = "\xF0\x9F\x92\x8A";
// A character neither face has (the last of the private use planes): DejaVu's missing-glyph box.
const std::string kNoFaceHasIt = "\xF4\x8F\xBF\xBD";
constexpr Color kGrey{0xCC, 0xCC, 0xCC, 255};

bool has_emoji_face() {
    std::error_code ec;
    return std::filesystem::exists(kSystemEmojiFont, ec);
}

// A frame of 400 × 100 pixels at 2 pixels a unit, grey, with one black text on it.
class EmojiFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer) << SDL_GetError();
        metrics.pixel_width = 400;
        metrics.pixel_height = 100;
        metrics.content_width = 200;
        metrics.content_height = 50;
        metrics.scale_x = metrics.scale_y = 2;
        metrics.content_scale_x = metrics.content_scale_y = 2;
        metrics.suffix_fallbacks = {""};
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Draws the line at (5, 5) with these fonts; the text's box in pixels.
    SDL_Rect draw(Fonts& fonts, const std::string& line, float size) {
        SdlPainter painter(renderer, metrics, RESPIRELLO_RESOURCES, fonts);
        Display display(metrics, fonts);
        Group root;
        auto back = root.add(display.new_rect(200, 50, kGrey));
        back->set_top_left(0, 0);
        auto text =
            root.add(display.new_text(line, TextStyle{FontStyle::Bold, size, {0, 0, 0, 255}}));
        text->set_top_left(5, 5);
        painter.frame(root);
        SDL_RenderPresent(renderer);
        return SDL_Rect{10, 10, static_cast<int>(std::lround(text->width * 2)),
                        static_cast<int>(std::lround(text->height * 2))};
    }
    Color at(int x, int y) const {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        const uint32_t p = row[x];
        return Color{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                     static_cast<uint8_t>(p), 255};
    }
    // Pixels of the area that are clearly not grey (their channels far apart).
    int coloured(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = at(x, y);
                const int most = std::max({c.r, c.g, c.b}), least = std::min({c.r, c.g, c.b});
                if (most - least > 80) ++n;
            }
        return n;
    }
    // The last column of the rows y0..y1 holding anything but the grey.
    int last_inked_column(int y0, int y1) const {
        int last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 400; ++x) {
                const Color c = at(x, y);
                if (c.r != kGrey.r || c.g != kGrey.g || c.b != kGrey.b) last = std::max(last, x);
            }
        return last;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    DisplayMetrics metrics{};
};

TEST_F(EmojiFrame, APillShowsInColourWhereItStandsAndTheLineIsAsWideAsMeasured) {
    if (!has_emoji_face()) GTEST_SKIP() << "no " << kSystemEmojiFont << " (fonts-noto-color-emoji)";
    Fonts fonts(RESPIRELLO_RESOURCES, 2.f);
    for (float size : {14.f, 18.f}) {
        const std::string line = "Montelukast " + kPill;
        const TextStyle style{FontStyle::Bold, size, {0, 0, 0, 255}};
        const SDL_Rect box = draw(fonts, line, size);
        // The pill's place: from where the words end to where the line does.
        const int pill_left =
            10 + static_cast<int>(std::lround(fonts.line_width("Montelukast ", style) * 2));
        const int right = box.x + box.w;
        const int pill_area = (right - pill_left) * box.h;
        ASSERT_GT(right - pill_left, 10) << size;
        EXPECT_GT(coloured(pill_left, right, box.y, box.y + box.h), pill_area / 5)
            << "the pill is coloured at " << size;
        EXPECT_EQ(coloured(box.x, pill_left, box.y, box.y + box.h), 0)
            << "the words stay black at " << size;
        // What is drawn ends where the line measured its end.
        EXPECT_LE(last_inked_column(box.y, box.y + box.h), right - 1) << size;
        EXPECT_GE(last_inked_column(box.y, box.y + box.h), right - 4) << size;
        LineInk ink;
        ASSERT_TRUE(fonts.draw(line, FontStyle::Bold, fonts.pixel_size(style), ink));
        EXPECT_EQ(ink.width, box.w) << size;
        EXPECT_FALSE(ink.colour.empty()) << size;
    }
}

class NoEmojiFace : public EmojiFrame {
  protected:
    void SetUp() override {
        EmojiFrame::SetUp();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "not-a-font.ttf") << "not a font at all\n";
    }
    void TearDown() override {
        EmojiFrame::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("respirello-emoji-" + std::to_string(::getpid()));
};

TEST_F(NoEmojiFace, EmojiDrawAsTheMissingGlyphBoxAndNothingElseChanges) {
    const std::filesystem::path faces[] = {
        dir / "missing.ttf", dir / "not-a-font.ttf",
        std::filesystem::path(RESPIRELLO_RESOURCES) / "assets/fonts/DejaVuSans.ttf",  // no colour
    };
    Fonts with_box(RESPIRELLO_RESOURCES, 2.f, dir / "missing.ttf");
    for (const auto& face : faces)
        for (float size : {14.f, 18.f}) {
            Fonts fonts(RESPIRELLO_RESOURCES, 2.f, face);
            EXPECT_EQ(fonts.fault(), std::nullopt) << face;
            EXPECT_TRUE(fonts.missing().empty()) << face;
            const TextStyle style{FontStyle::Bold, size, {0, 0, 0, 255}};
            const int px = fonts.pixel_size(style);
            LineInk pill, box;
            ASSERT_TRUE(fonts.draw("Montelukast " + kPill, FontStyle::Bold, px, pill)) << face;
            ASSERT_TRUE(with_box.draw("Montelukast " + kNoFaceHasIt, FontStyle::Bold, px, box));
            EXPECT_TRUE(pill.colour.empty()) << face;
            EXPECT_EQ(pill.width, box.width) << face;
            EXPECT_EQ(pill.coverage, box.coverage) << "the pill is the missing-glyph box";
            EXPECT_FLOAT_EQ(fonts.line_width("Montelukast " + kPill, style),
                            with_box.line_width("Montelukast " + kNoFaceHasIt, style));
            const SDL_Rect frame_box = draw(fonts, "Montelukast " + kPill, size);
            EXPECT_EQ(coloured(0, 400, 0, 100), 0) << face << " at " << size;
            EXPECT_EQ(frame_box.w, pill.width);
        }
}

// With the emoji face, the characters DejaVu has are drawn as without it.
TEST_F(NoEmojiFace, TheEmojiFaceChangesOnlyWhatDejaVuLacks) {
    if (!has_emoji_face()) GTEST_SKIP() << "no " << kSystemEmojiFont;
    Fonts with(RESPIRELLO_RESOURCES, 2.f), without(RESPIRELLO_RESOURCES, 2.f, dir / "none.ttf");
    for (const std::string line :
         {"Montelukast 0123 #*", "Città: perché è così \xE2\x80\xA6", "bad \xFF byte"}) {
        LineInk a, b;
        ASSERT_TRUE(with.draw(line, FontStyle::Regular, 28, a));
        ASSERT_TRUE(without.draw(line, FontStyle::Regular, 28, b));
        EXPECT_EQ(a.coverage, b.coverage) << line;
        EXPECT_TRUE(a.colour.empty()) << line;
    }
}

// The face's file is empty when the fonts first look, as the page leaves it until the face is
// fetched.
class LateEmojiFace : public NoEmojiFace {
  protected:
    void SetUp() override {
        NoEmojiFace::SetUp();
        std::ofstream(late, std::ios::binary | std::ios::trunc).flush();
    }
    void fill(const std::filesystem::path& from) {
        std::filesystem::copy_file(from, late, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path late = dir / "late.ttf";
};

// What the file holds when the face is said to have arrived, and none of them opens: the boxes
// stay, measured and drawn as before.
TEST_F(LateEmojiFace, AFaceThatStillCannotBeOpenedChangesNothing) {
    const std::filesystem::path faces[] = {
        "",  // still empty
        dir / "not-a-font.ttf",
        std::filesystem::path(RESPIRELLO_RESOURCES) / "assets/fonts/DejaVuSans.ttf",  // no colour
    };
    for (const auto& face : faces) {
        Fonts fonts(RESPIRELLO_RESOURCES, 2.f, late);
        const TextStyle style{FontStyle::Bold, 14, {0, 0, 0, 255}};
        LineInk before, after;
        ASSERT_TRUE(fonts.draw("Montelukast " + kPill, FontStyle::Bold, 28, before));
        EXPECT_TRUE(before.lacking);
        const float width = fonts.line_width("Montelukast " + kPill, style);
        if (!face.empty()) fill(face);
        EXPECT_FALSE(fonts.emoji_face_arrived()) << face;
        ASSERT_TRUE(fonts.draw("Montelukast " + kPill, FontStyle::Bold, 28, after));
        EXPECT_EQ(after.coverage, before.coverage) << face;
        EXPECT_TRUE(after.colour.empty()) << face;
        EXPECT_FLOAT_EQ(fonts.line_width("Montelukast " + kPill, style), width) << face;
        std::ofstream(late, std::ios::binary | std::ios::trunc).flush();
    }
}

TEST_F(LateEmojiFace, TextsDrawnWithTheBoxAreMeasuredAndDrawnAgainInColourWhenItArrives) {
    if (!has_emoji_face()) GTEST_SKIP() << "no " << kSystemEmojiFont;
    Fonts fonts(RESPIRELLO_RESOURCES, 2.f, late);
    Fonts with_face(RESPIRELLO_RESOURCES, 2.f);
    SdlPainter painter(renderer, metrics, RESPIRELLO_RESOURCES, fonts);
    Display display(metrics, fonts);
    Stage stage;
    const TextStyle style{FontStyle::Bold, 14, {0, 0, 0, 255}};
    auto back = display.new_rect(200, 50, kGrey);
    back->set_top_left(0, 0);
    stage.screens().insert(back);
    auto pill = display.new_text("Montelukast " + kPill, style);
    pill->set_top_left(5, 5);
    stage.screens().insert(pill);
    auto plain = display.new_text("Montelukast", style);
    plain->set_top_left(5, 30);
    stage.screens().insert(plain);
    const float box_width = pill->width, plain_width = plain->width;
    ASSERT_TRUE(stage.take_dirty());
    painter.frame(stage.root());
    SDL_RenderPresent(renderer);
    EXPECT_EQ(coloured(0, 400, 0, 100), 0) << "a box until the face arrives";

    fill(kSystemEmojiFont);
    ASSERT_TRUE(fonts.emoji_face_arrived());
    EXPECT_FALSE(fonts.emoji_face_arrived()) << "it is open already";
    painter.forget_texts_lacking_glyphs();
    stage.measure_texts_again();
    ASSERT_TRUE(stage.take_dirty());
    painter.frame(stage.root());
    SDL_RenderPresent(renderer);

    // The pill's line is as wide as with the face from the start, and coloured where the pill
    // stands; the line without it did not change.
    EXPECT_FLOAT_EQ(pill->width, with_face.line_width("Montelukast " + kPill, style));
    EXPECT_NE(pill->width, box_width);
    EXPECT_FLOAT_EQ(plain->width, plain_width);
    const int words_end = 10 + static_cast<int>(std::lround(plain_width * 2));
    const int line_end = 10 + static_cast<int>(std::lround(pill->width * 2));
    const int rows = static_cast<int>(std::lround(pill->height * 2));
    EXPECT_GT(coloured(words_end, line_end, 10, 10 + rows), (line_end - words_end) * rows / 5);
    EXPECT_EQ(coloured(0, words_end, 0, 100), 0);
    LineInk ink;
    ASSERT_TRUE(fonts.draw("Montelukast " + kPill, FontStyle::Bold, 28, ink));
    EXPECT_FALSE(ink.lacking);
}

}  // namespace
