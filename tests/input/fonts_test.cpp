// Text drawn with the shipped fonts: a line is drawn exactly as wide as it measures (the layout
// centres and wraps by the measure), anti-aliased, with accents kept whole, characters the font
// lacks and bytes that are not UTF-8 drawn as boxes rather than dropped, the system's copy
// drawing when a shipped font is missing, and an unreadable font named by fault().
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/backend/fonts.h"
#include "platform/core/utf8.h"

namespace {

using namespace platform;

TextStyle style_of(FontStyle font, float size) {
    TextStyle s;
    s.font = font;
    s.size = size;
    return s;
}

// The rows of the line's picture that have any ink.
std::pair<int, int> inked_rows(const LineInk& ink) {
    int first = -1, last = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.coverage[static_cast<size_t>(y * ink.width + x)] > 0) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

class ShippedFonts : public ::testing::Test {
  protected:
    // At the scale of a Retina phone, as the app draws.
    Fonts fonts{RESPIRELLO_RESOURCES, 2.f};
};

TEST(DecodeCharacter, ReadsCharactersAndTurnsBrokenBytesIntoReplacements) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> characters;
    };
    const Case cases[] = {
        {"Ag", {U'A', U'g'}},
        {"è€", {0xE8, 0x20AC}},
        {"\xF0\x9F\x98\x80!", {0x1F600, U'!'}},
        {"a\xFF"
         "b",
         {U'a', 0xFFFD, U'b'}},
        {"\xC3", {0xFFFD}},                                      // cut short at the end
        {"\xE2\x82z", {0xFFFD, 0xFFFD, U'z'}},                   // cut short before a letter
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;
        for (size_t pos = 0; pos < c.bytes.size();) got.push_back(decode_character(c.bytes, pos));
        EXPECT_EQ(got, c.characters) << c.bytes;
    }
}

TEST_F(ShippedFonts, EveryLineIsDrawnAsWideAsItMeasures) {
    const std::string lines[] = {
        "Respirello",
        "Città di Forlì-Cesena: perché è così",
        "jolly",  // a first glyph whose ink starts left of the pen
        "AVAVAV Ty Wa",
        "Terapia \xF0\x9F\x98\x80 del mattino",  // an emoji the font lacks
        "bad \xFF byte",
        " ",
    };
    for (auto font : {FontStyle::Regular, FontStyle::Bold})
        for (float size : {11.f, 14.f, 17.f, 21.5f, 30.f})
            for (const auto& line : lines) {
                const auto style = style_of(font, size);
                LineInk ink;
                ASSERT_TRUE(fonts.draw(line, font, fonts.pixel_size(style), ink)) << line;
                const float measured = fonts.line_width(line, style) * fonts.pixels_per_unit();
                EXPECT_EQ(ink.width, static_cast<int>(std::lround(measured))) << line << size;
                EXPECT_EQ(ink.height - ink.above - ink.below,
                          static_cast<int>(
                              std::lround(fonts.line_height(style) * fonts.pixels_per_unit())))
                    << line << size;
                EXPECT_EQ(ink.coverage.size(), static_cast<size_t>(ink.width * ink.height));
            }
}

// A label of megabytes (read from a damaged database) keeps its measure but is drawn only as far
// as any screen reaches, starting as the short line does, instead of asking for gigabytes of ink.
TEST_F(ShippedFonts, AnEndlessLineIsDrawnCutAtItsStart) {
    const auto style = style_of(FontStyle::Bold, 20);
    const int px = fonts.pixel_size(style);
    for (size_t length : {size_t{3000}, size_t{1'000'000}}) {
        const std::string line(length, 'M');
        LineInk whole, start;
        ASSERT_TRUE(fonts.draw(line, FontStyle::Bold, px, whole));
        ASSERT_TRUE(fonts.draw(std::string(8, 'M'), FontStyle::Bold, px, start));
        EXPECT_EQ(whole.width, LineInk::kWidest) << length;
        EXPECT_EQ(whole.line_width,
                  static_cast<int>(std::lround(fonts.line_width(line, style) * 2.f)))
            << length;
        EXPECT_EQ(whole.coverage.size(), static_cast<size_t>(whole.width * whole.height));
        ASSERT_EQ(whole.height, start.height);
        for (int y = 0; y < start.height; ++y)
            for (int x = 0; x + 1 < start.width; ++x)
                ASSERT_EQ(whole.coverage[static_cast<size_t>(y * whole.width + x)],
                          start.coverage[static_cast<size_t>(y * start.width + x)])
                    << length << " at " << x << "," << y;
    }
}

TEST_F(ShippedFonts, WidthsGrowWithTheTextAndTheSize) {
    const auto body = style_of(FontStyle::Regular, 14);
    const float one = fonts.line_width("Valuta", body);
    EXPECT_GT(one, 20);
    EXPECT_GT(fonts.line_width("Valuta la tua asma", body), one);
    EXPECT_GT(fonts.line_width("Valuta", style_of(FontStyle::Regular, 28)), 1.8f * one);
    EXPECT_GT(fonts.line_width("Valuta", style_of(FontStyle::Bold, 14)), one);
    EXPECT_EQ(fonts.line_width("", body), 0);
    // A space has width, so a line's trailing space counts when a text is wrapped.
    EXPECT_GT(fonts.line_width("Valuta ", body), one);
}

TEST_F(ShippedFonts, InkIsAntiAliased) {
    LineInk ink;
    ASSERT_TRUE(fonts.draw("Respirello", FontStyle::Regular, 28, ink));
    const auto partial = std::count_if(ink.coverage.begin(), ink.coverage.end(),
                                       [](uint8_t c) { return c > 0 && c < 255; });
    const auto full = std::count(ink.coverage.begin(), ink.coverage.end(), uint8_t{255});
    EXPECT_GT(partial, 50);
    EXPECT_GT(full, 50);
}

TEST_F(ShippedFonts, CharactersTheFontLacksAndBrokenBytesDrawBoxes) {
    // Each drawn alone: something is inked where the character stands, never a gap.
    for (const std::string line : {"\xF0\x9F\x98\x80", "\xFF", "\xE2\x82"}) {
        LineInk ink;
        ASSERT_TRUE(fonts.draw(line, FontStyle::Regular, 28, ink)) << line;
        EXPECT_GT(ink.width, 5) << line;
        EXPECT_GE(inked_rows(ink).first, 0) << line;
    }
}

TEST_F(ShippedFonts, AccentsOverTheLineAreKeptAndTheBaselineStays) {
    // At these sizes the accent of a capital rises over the line's box.
    int grown = 0;
    for (int px = 20; px <= 90; ++px) {
        LineInk plain, accented;
        ASSERT_TRUE(fonts.draw("E", FontStyle::Regular, px, plain));
        ASSERT_TRUE(fonts.draw("ÈÀ", FontStyle::Regular, px, accented));
        EXPECT_EQ(plain.above, 0) << px;
        // The letter stands on the same row of the line's box with or without its accent.
        EXPECT_EQ(accented.baseline - accented.above, plain.baseline - plain.above) << px;
        EXPECT_EQ(inked_rows(plain).second, inked_rows(accented).second - accented.above) << px;
        if (accented.above > 0) {
            ++grown;
            EXPECT_EQ(inked_rows(accented).first, 0) << "the accent's top row is kept at " << px;
        }
    }
    EXPECT_GT(grown, 0) << "no size where an accent rises over the line";
}

TEST_F(ShippedFonts, ManyDifferentCharactersDoNotDisturbTheLinesDrawnLater) {
    LineInk before, after;
    ASSERT_TRUE(fonts.draw("Respirello", FontStyle::Bold, 24, before));
    // More characters than a size keeps: the kept glyphs are dropped on the way.
    std::string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 5000; ++c) {
        many += static_cast<char>(0xE0 | (c >> 12));
        many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (c & 0x3F));
        if (many.size() > 300) {
            fonts.line_width(many, style_of(FontStyle::Bold, 12));
            many.clear();
        }
    }
    ASSERT_TRUE(fonts.draw("Respirello", FontStyle::Bold, 24, after));
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.coverage, before.coverage);
}

class FontFolder : public ::testing::Test {
  protected:
    FontFolder()
        : dir(std::filesystem::temp_directory_path() /
              ("respirello-fonts-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir / "assets" / "fonts");
    }
    ~FontFolder() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(FontFolder, MissingFontsAreNamedAndTheSystemsCopyDraws) {
    std::filesystem::copy_file(
        std::filesystem::path(RESPIRELLO_RESOURCES) / "assets" / "fonts" / "DejaVuSans.ttf",
        dir / "assets" / "fonts" / "DejaVuSans.ttf");
    Fonts fonts(dir, 1.f);
    EXPECT_EQ(fonts.missing(), std::vector<std::string>{"assets/fonts/DejaVuSans-Bold.ttf"});
    EXPECT_EQ(fonts.fault(), std::nullopt);
    LineInk ink;
    EXPECT_TRUE(fonts.draw("Grassetto", FontStyle::Bold, 16, ink));
    EXPECT_GT(fonts.line_width("Grassetto", style_of(FontStyle::Bold, 16)),
              fonts.line_width("Grassetto", style_of(FontStyle::Regular, 16)));
}

TEST_F(FontFolder, AFileThatIsNotAFontIsAFaultAndDrawsNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "not a font at all\n"},
        {"a cut TrueType header", std::string("\x00\x01\x00\x00\x00\x10", 6)},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "assets" / "fonts" / "DejaVuSans.ttf", std::ios::binary) << c.bytes;
        std::ofstream(dir / "assets" / "fonts" / "DejaVuSans-Bold.ttf", std::ios::binary)
            << c.bytes;
        Fonts fonts(dir, 1.f);
        EXPECT_TRUE(fonts.missing().empty()) << c.name;
        const auto fault = fonts.fault();
        ASSERT_TRUE(fault.has_value()) << c.name;
        EXPECT_EQ(fault->rfind("the font " + (dir / "assets/fonts/DejaVuSans.ttf").string() +
                                   " cannot be read (",
                               0),
                  0u)
            << *fault;
        const auto style = style_of(FontStyle::Regular, 14);
        LineInk ink;
        EXPECT_FALSE(fonts.draw("Ciao", FontStyle::Regular, 14, ink)) << c.name;
        EXPECT_EQ(fonts.line_width("Ciao", style), 0) << c.name;
        EXPECT_GT(fonts.line_height(style), 14) << "a line still takes room: " << c.name;
    }
}

}  // namespace
