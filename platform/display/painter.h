// What the display tree asks of a renderer. Rectangles are in world content units; the painter
// maps them to device pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/geometry.h"

namespace platform {

enum class FontStyle { Regular, Bold };
enum class TextAlign { Left, Center, Right };

struct TextStyle {
    FontStyle font = FontStyle::Regular;
    float size = 14;  // content units
    Color color{255, 255, 255, 255};
    TextAlign align = TextAlign::Left;
};

// How a mask image lets through what is drawn under it: by its alpha (transparent hides), or by
// its luminance (black hides, white shows; its transparent parts hide too).
enum class MaskMode { Alpha, Luminance };

// A mask over a group: the image stretched over area (in the group's coordinates); what the group
// draws shows only where the mask lets it through, and nothing shows outside area.
struct Mask {
    std::string image;
    Rect area;
    MaskMode mode = MaskMode::Alpha;
};

// Pixels a node paints itself: 0xAARRGGBB words, pitch words from one row to the next.
struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
};

class Painter {
  public:
    virtual ~Painter() = default;
    virtual void gradient(const Rect& r, Color top, Color bottom, float alpha) = 0;
    virtual void image(const std::string& path, const Rect& r, float alpha) = 0;
    // One line of text drawn into r (its height is one line of the style's font, scaled).
    virtual void text_line(const std::string& line, const TextStyle& style, const Rect& r,
                           float alpha) = 0;
    // A picture its node paints in software at the device pixels r covers, or at fewer when that
    // would be more than max_pixels (0: no limit), the picture then drawn scaled up. The painter
    // keeps it for the node (key, unique among live nodes) and calls paint again only when
    // version or the pixel size changed; paint must fill every pixel it is given.
    virtual void canvas(uint64_t key, uint64_t version, const Rect& r,
                        const std::function<void(PixelBuffer&)>& paint, float alpha,
                        size_t max_pixels) = 0;
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
    // What is drawn until the matching pop_mask is masked by the image stretched over r. The
    // painter may take what is masked in parts, each drawn on its own (where the mask lets all
    // through, straight onto what lies beneath; elsewhere through a layer): the caller draws the
    // group, then asks next_mask_pass, and draws the group again while it answers true.
    virtual void push_mask(const std::string& image, const Rect& r, MaskMode mode) = 0;
    virtual bool next_mask_pass() { return false; }
    virtual void pop_mask() = 0;
};

// One line as it is laid out: its width in content units and how many of its bytes, from its start,
// are laid out. A line wider than anything draws is laid out only so far (the rest would never be
// seen), and its width is then that of what is laid out, still wider than any screen.
struct LineLayout {
    float width = 0;
    size_t bytes = 0;
};

// The ellipsis that ends a line cut to fit its box.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// How a line fits a width: whole (`bytes` is the line's size and `width` its own), or cut after
// `bytes` bytes, at a character's boundary, and ended by kEllipsis, the two laid out together
// `width` wide and no wider than asked. A width too narrow for the ellipsis alone keeps nothing:
// no bytes, no ellipsis, 0 wide.
struct LineFit {
    size_t bytes = 0;
    float width = 0;
    bool ellipsis = false;
};

// Measures text in content units; the display needs it to size text objects when they are made.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual float line_width(const std::string& line, const TextStyle& style) = 0;
    virtual float line_height(const TextStyle& style) = 0;
    // By default every byte of the line is laid out.
    virtual LineLayout lay_out(std::string_view line, const TextStyle& style) {
        return {line_width(std::string(line), style), line.size()};
    }
    // The line fitted into max_width. By default the longest start found by halving whose
    // measure with the ellipsis fits (widths grow with the line); a measurer that places glyphs
    // one by one can do it in one pass.
    virtual LineFit fit(std::string_view line, const TextStyle& style, float max_width);
};

// Splits text into lines no wider than max_width (0: only at line breaks), breaking between words.
std::vector<std::string> wrap_text(const std::string& text, const TextStyle& style, float max_width,
                                   TextMeasurer& measurer);

}  // namespace platform
