// Fonts from the resources (DejaVu), drawn with FreeType: each face opened once, at the first text
// that needs it, with one hinted size per pixel size and its glyphs kept. A character DejaVu lacks
// is drawn from the system's colour emoji face when it has it (its colour bitmaps of one size,
// scaled to the line's), else as DejaVu's missing-glyph box. Text is measured at the device's own
// scale, and measured and drawn by the same layout, so what is measured is what is drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display/painter.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;

namespace platform {

// One line of text as ink: a byte a pixel from 0 (none) to 255 (covered), `width` bytes a row,
// `height` rows, the baseline `baseline` rows from the top. The line's own box starts `above` rows
// down and ends `below` rows over the bottom: ink that rises over it or falls under it grows the
// picture instead of being cut. Colour glyphs (emoji) are in `colour`, premultiplied 0xAARRGGBB
// words of the same size, laid over the ink; it is empty when the line has none.
struct LineInk {
    // Ink is drawn at most this wide: wider than any screen, and a label of megabytes read from a
    // damaged file would otherwise ask for gigabytes. A line cut there keeps its start.
    static constexpr int kWidest = 16384;
    // A line is laid out only as far as it can be drawn: no character whose pen lies more than
    // kReach pixel sizes past kWidest (no glyph reaches that far back), and at most kMostGlyphs
    // characters (characters that do not move the pen, stacked, show nothing more).
    static constexpr int kReach = 4;
    static constexpr size_t kMostGlyphs = 16384;
    int width = 0, height = 0, baseline = 0, above = 0, below = 0;
    int line_width = 0;  // the whole line's, which is `width` unless the ink was cut
    std::vector<uint8_t> coverage;
    std::vector<uint32_t> colour;
    // A character no face has is drawn as the missing-glyph box (see Fonts::emoji_face_arrived).
    bool lacking = false;
};

// Where Debian's fonts-noto-color-emoji puts its face.
inline constexpr const char* kSystemEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

class Fonts final : public TextMeasurer {
  public:
    // The emoji face is optional: when its file is missing or cannot be read, characters only it
    // has draw as DejaVu's missing-glyph box, and nothing else changes.
    Fonts(const std::filesystem::path& resources, float pixels_per_unit,
          std::filesystem::path emoji = kSystemEmojiFont);
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The emoji face's file was empty or missing when the fonts first looked, and may hold the
    // face now (a page fetches it after the first text that needs it): it is opened again at the
    // next character DejaVu lacks, and the characters drawn as the missing-glyph box until now
    // are looked up again. True when it opens with colour: the lines drawn with a box
    // (LineInk::lacking) then draw and measure otherwise. False, and nothing changes, when it
    // still cannot be opened or was open already.
    bool emoji_face_arrived();

    // Why the fonts cannot draw text (a file missing, unreadable or not a font); nothing when both
    // open and measure a line.
    std::optional<std::string> fault();

    // The shipped fonts that were not found, as paths under the resources; the system's copy of
    // each draws in its place.
    const std::vector<std::string>& missing() const { return missing_; }

    float line_width(const std::string& line, const TextStyle& style) override;
    float line_height(const TextStyle& style) override;
    LineLayout lay_out(std::string_view line, const TextStyle& style) override;
    // In one pass over the line, placed as it is drawn, and only as far as the width reaches.
    LineFit fit(std::string_view line, const TextStyle& style, float max_width) override;

    // The line drawn at a pixel size, as wide as it measures and (but for ink beyond it) one line
    // high; false (and no ink) when the font cannot be read or the line is empty.
    bool draw(const std::string& line, FontStyle style, int pixel_size, LineInk& out);
    int pixel_size(const TextStyle& style) const;
    float pixels_per_unit() const { return scale_; }
    // Glyphs placed in lines so far, measured or drawn: the work text has cost.
    uint64_t glyphs_placed() const { return glyphs_placed_; }

  private:
    struct Glyph {
        unsigned index = 0;
        long advance = 0;  // 1/64 pixel
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<uint8_t> coverage;
        std::vector<uint32_t> colour;  // a colour glyph's pixels (premultiplied), else empty
    };
    struct Face {
        std::filesystem::path file;
        FT_FaceRec_* face = nullptr;
        bool opened = false;
        std::string error;
        float strike = 0;  // a bitmap face's pixels per em at its one size
    };
    struct Size {
        Face* face = nullptr;
        FT_SizeRec_* size = nullptr;
        int ascent = 0, line_skip = 0;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    struct Placed {
        const Glyph* glyph;
        int x;
    };

    std::filesystem::path find(const std::filesystem::path& resources, const char* file);
    Face* face(FontStyle style);
    Size* size(FontStyle style, int pixel_size);
    const Glyph& glyph(Size& s, int pixel_size, char32_t code);
    // The colour emoji face, opened at the first character DejaVu lacks; null when it cannot be.
    Face* emoji();
    // The colour glyph of the emoji face at the pixel size, when it has the character.
    bool emoji_glyph(int pixel_size, char32_t code, Glyph& out);
    // Where each glyph of the line goes (at the sum of the hinted advances before it, without
    // kerning, as the texts were always laid out) and the line's width in pixels; every glyph's
    // ink lies between 0 and the width. Only the line's start that can be drawn is placed (see
    // LineInk::kReach); *bytes tells how much of the line that is.
    int place(Size& s, int pixel_size, std::string_view line, std::vector<Placed>& out,
              size_t* bytes = nullptr);

    std::vector<std::string> missing_;
    float scale_;
    FT_LibraryRec_* library_ = nullptr;
    Face regular_, bold_, emoji_;
    std::map<std::pair<int, int>, std::unique_ptr<Size>> sizes_;
    std::vector<Placed> placed_;
    uint64_t glyphs_placed_ = 0;
};

}  // namespace platform
