// Text drawn with the shipped fonts: a line is drawn exactly as wide as it measures (the layout
// centres and wraps by the measure), anti-aliased, with accents kept whole, characters the font
// lacks and bytes that are not UTF-8 drawn as boxes rather than dropped, the system's copy
// drawing when a shipped font is missing, and an unreadable font named by fault(); a line of
// megabytes is laid out, measured and drawn only as far as anything can show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/backend/fonts.h"
#include "platform/core/utf8.h"
#include "platform/display/display.h"
#include "tests/platform/display/line_painter.h"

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
            if (ink.coverage[static_cast<size_t>(y) * static_cast<size_t>(ink.width) +
                             static_cast<size_t>(x)] > 0) {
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

// A label of megabytes (read from a damaged database) is drawn only as far as any screen reaches,
// as wide as it measures, starting as the short line does, instead of asking for gigabytes of ink.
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

std::string repeated(std::string_view piece, size_t times, std::string_view head = "") {
    std::string out(head);
    out.reserve(head.size() + piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Past the widest line anything draws, no glyph is placed: a line of megabytes costs what its
// visible start costs, measured or drawn, and still measures wider than any screen. A line that
// can be drawn whole is laid out whole.
TEST_F(ShippedFonts, ALineIsLaidOutOnlyAsFarAsItCanBeDrawn) {
    struct Case {
        const char* what;
        std::string line;
        bool whole;  // narrower than the widest line drawn
    };
    const Case cases[] = {
        {"400 capitals, 14 000 pixels", std::string(400, 'M'), true},
        {"a million capitals", std::string(1'000'000, 'M'), false},
        {"a million spaces", std::string(1'000'000, ' '), false},
        {"a million accented letters", repeated("Ã¨", 1'000'000), false},
        {"half a million accents on one letter (they do not move the pen)",
         repeated("Ì", 500'000, "a"), false},
        {"half a million zero-width spaces, then a letter", repeated("â", 500'000) + "A",
         false},
    };
    const auto style = style_of(FontStyle::Bold, 20);
    const int px = fonts.pixel_size(style);
    for (const auto& c : cases) {
        const uint64_t before = fonts.glyphs_placed();
        const LineLayout laid = fonts.lay_out(c.line, style);
        const uint64_t placed = fonts.glyphs_placed() - before;
        EXPECT_LE(placed, LineInk::kMostGlyphs) << c.what;
        EXPECT_EQ(laid.width, fonts.line_width(c.line, style)) << c.what;
        if (c.whole) {
            EXPECT_EQ(laid.bytes, c.line.size()) << c.what;
            EXPECT_LT(laid.width * fonts.pixels_per_unit(), LineInk::kWidest) << c.what;
            continue;
        }
        EXPECT_LT(laid.bytes, c.line.size()) << c.what;
        const std::string start = c.line.substr(0, laid.bytes);
        EXPECT_EQ(fonts.lay_out(start, style).bytes, start.size()) << c.what;
        // Drawing the whole line places no more, and inks what its laid-out start inks.
        LineInk whole, ink_of_start;
        const uint64_t before_draw = fonts.glyphs_placed();
        const bool drawn = fonts.draw(c.line, FontStyle::Bold, px, whole);
        EXPECT_LE(fonts.glyphs_placed() - before_draw, LineInk::kMostGlyphs) << c.what;
        ASSERT_EQ(drawn, fonts.draw(start, FontStyle::Bold, px, ink_of_start)) << c.what;
        EXPECT_EQ(whole.line_width, ink_of_start.line_width) << c.what;
        EXPECT_EQ(whole.coverage, ink_of_start.coverage) << c.what;
    }
    // Lines that reach past the widest still measure past it: wider than any box they are put in.
    for (const char* what : {"a million capitals", "a million spaces"}) {
        const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& k) { return k.what == std::string(what); });
        EXPECT_GT(fonts.line_width(c.line, style) * fonts.pixels_per_unit(), LineInk::kWidest)
            << what;
    }
}

using input_tests::LinePainter;

// The label of a therapy row read from a damaged database: the text object keeps it whole (the
// driver reads it back), but lays out, measures and draws only its start.
TEST_F(ShippedFonts, ATextOfMegabytesIsLaidOutAndDrawnOnlyAsFarAsAnyScreenShows) {
    Display display(DisplayMetrics{}, fonts);
    const TextStyle style = style_of(FontStyle::Bold, 20);
    const std::string label = "  " + std::string(5'000'000, 'M');
    const uint64_t before = fonts.glyphs_placed();
    auto text = display.new_text(label, style);
    EXPECT_LE(fonts.glyphs_placed() - before, LineInk::kMostGlyphs);
    EXPECT_EQ(text->text_value(), label);
    EXPECT_GT(text->width * fonts.pixels_per_unit(), LineInk::kWidest);
    LinePainter painter;
    text->draw(painter, Transform{});
    ASSERT_EQ(painter.lines.size(), 1u);
    EXPECT_LT(painter.lines[0].size(), 4000u) << "the line drawn is its start, not megabytes";
    EXPECT_EQ(label.compare(0, painter.lines[0].size(), painter.lines[0]), 0);
    EXPECT_FLOAT_EQ(painter.boxes[0].w, text->width);
    EXPECT_FLOAT_EQ(fonts.line_width(painter.lines[0], style), text->width)
        << "the start drawn is as wide as the text measures";
    // A short text on several lines keeps every line whole.
    auto lines = display.new_text("Mattina\nSera", style);
    LinePainter short_painter;
    lines->draw(short_painter, Transform{});
    EXPECT_EQ(short_painter.lines, (std::vector<std::string>{"Mattina", "Sera"}));
}

// The character boundaries of a text, as the fonts read it (a byte that is not UTF-8 is one).
std::vector<size_t> boundaries(std::string_view text) {
    std::vector<size_t> out{0};
    for (size_t pos = 0; pos < text.size();) {
        decode_character(text, pos);
        out.push_back(pos);
    }
    return out;
}

// A text that does not fit its width is drawn cut at a character's boundary and ended by the
// ellipsis, the two no wider than the width and the longest start that is so; one that fits
// (exactly, too) is drawn whole; the text itself stays whole.
TEST_F(ShippedFonts, ATextWiderThanItsFittingWidthEndsInAnEllipsisInsideIt) {
    Display display(DisplayMetrics{}, fonts);
    const std::string pill = "\xF0\x9F\x92\x8A";
    struct Case {
        const char* what;
        std::string text;
        float width;  // 0: exactly the text's own width; < 0: that less its last character's
        bool cut;
    };
    const Case cases[] = {
        {"ASCII, too long", "  Fluticasone propionato 250 microgrammi", 150, true},
        {"accents, too long", "  Perché è così è già là, più o meno", 120, true},
        {"accents at the cut", "èèèèèèèèèèèèèèèèèèèèèèèèèèèèèè", 101, true},
        {"emoji, too long", "  Montelukast " + pill + pill + pill + pill + pill + pill, 150, true},
        {"4-byte characters only", pill + pill + pill + pill + pill + pill + pill + pill, 61, true},
        {"a byte that is not UTF-8", "Terapia \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 90, true},
        {"short, fits", "Sera", 200, false},
        {"exactly fitting, ASCII", "  Salbutamolo spray", 0, false},
        {"exactly fitting, emoji", "Montelukast " + pill, 0, false},
        {"exactly fitting, accents", "Città di Forlì", 0, false},
        {"one character too long, ASCII", "  Salbutamolo spray", -1, true},
        {"one character too long, emoji", "Montelukast " + pill, -1, true},
        {"one character too long, accents", "Città di Forlì", -1, true},
        {"narrower than the ellipsis", "Mattina", 2, true},
    };
    for (auto font : {FontStyle::Regular, FontStyle::Bold})
        for (float size : {14.f, 20.f})
            for (const auto& c : cases) {
                const auto style = style_of(font, size);
                const auto bounds = boundaries(c.text);
                float width = c.width;
                if (c.width <= 0) {
                    const size_t end = c.width < 0 ? bounds[bounds.size() - 2] : c.text.size();
                    width = fonts.line_width(c.text.substr(0, end), style);
                }
                const std::string what = std::string(c.what) + " at " + std::to_string(size);
                auto text = display.new_fitted_text(c.text, style, width);
                EXPECT_EQ(text->text_value(), c.text) << what;
                LinePainter painter;
                text->draw(painter, Transform{});
                ASSERT_EQ(painter.lines.size(), 1u) << what;
                const std::string& drawn = painter.lines[0];
                // What is drawn is what is measured, and it lies inside the width.
                EXPECT_FLOAT_EQ(painter.boxes[0].w, fonts.line_width(drawn, style)) << what;
                EXPECT_LE(fonts.line_width(drawn, style), width) << what;
                EXPECT_LE(text->width, width) << what;
                if (!c.cut) {
                    EXPECT_EQ(drawn, c.text) << what;
                    continue;
                }
                if (width < fonts.line_width(std::string(kEllipsis), style)) {
                    EXPECT_EQ(drawn, "") << what;
                    continue;
                }
                ASSERT_GE(drawn.size(), kEllipsis.size()) << what;
                ASSERT_EQ(drawn.substr(drawn.size() - kEllipsis.size()), kEllipsis) << what;
                const std::string start = drawn.substr(0, drawn.size() - kEllipsis.size());
                EXPECT_LT(start.size(), c.text.size()) << what;
                EXPECT_EQ(c.text.compare(0, start.size(), start), 0) << what;
                const auto at = std::find(bounds.begin(), bounds.end(), start.size());
                ASSERT_NE(at, bounds.end()) << what << ": cut inside a character";
                // One character more would not fit.
                const std::string longer =
                    c.text.substr(0, *std::next(at)) + std::string(kEllipsis);
                EXPECT_GT(fonts.line_width(longer, style), width) << what;
            }
}

// The fonts fit a line in one pass over it; the way any measurer can (halving, measuring each
// start with the ellipsis) finds the same start and width.
TEST_F(ShippedFonts, FittingInOnePassAgreesWithMeasuringEachStart) {
    const std::string lines[] = {
        "  Fluticasone propionato 250 microgrammi, due puff",
        "jolly jumps",  // a first glyph whose ink starts left of the pen
        "Città di Forlì-Cesena: perché è così",
        "Terapia \xF0\x9F\x98\x80\xF0\x9F\x92\x8A del mattino",
        "a\xFF\xFE b",
    };
    for (const auto& line : lines)
        for (float size : {11.f, 16.f, 20.f})
            for (float width = 0; width < 330; width += 7.5f) {
                const auto style = style_of(FontStyle::Bold, size);
                const LineFit fast = fonts.fit(line, style, width);
                const LineFit each = fonts.TextMeasurer::fit(line, style, width);
                EXPECT_EQ(fast.bytes, each.bytes) << line << " " << size << " " << width;
                EXPECT_EQ(fast.ellipsis, each.ellipsis) << line << " " << size << " " << width;
                EXPECT_FLOAT_EQ(fast.width, each.width) << line << " " << size << " " << width;
            }
}

// Fitting a label of megabytes places only what its box holds.
TEST_F(ShippedFonts, FittingALabelOfMegabytesPlacesOnlyItsStart) {
    Display display(DisplayMetrics{}, fonts);
    const TextStyle style = style_of(FontStyle::Bold, 20);
    const std::string label = "  " + std::string(5'000'000, 'M');
    const uint64_t before = fonts.glyphs_placed();
    auto text = display.new_fitted_text(label, style, 264);
    EXPECT_LT(fonts.glyphs_placed() - before, 100u);
    EXPECT_EQ(text->text_value(), label);
    ASSERT_EQ(text->drawn_lines().size(), 1u);
    const std::string drawn = text->drawn_lines()[0];
    EXPECT_LT(drawn.size(), 40u);
    EXPECT_EQ(drawn.substr(drawn.size() - kEllipsis.size()), kEllipsis);
    EXPECT_LE(text->width, 264);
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
