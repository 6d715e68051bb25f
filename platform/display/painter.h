// What the display tree asks of a renderer. Rectangles are in world content units; the painter
// maps them to device pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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
    // A picture its node paints in software at the device pixels r covers. The painter keeps it
    // for the node (key, unique among live nodes) and calls paint again only when version or the
    // pixel size changed; paint must fill every pixel it is given.
    virtual void canvas(uint64_t key, uint64_t version, const Rect& r,
                        const std::function<void(PixelBuffer&)>& paint, float alpha) = 0;
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
};

// Measures text in content units; the display needs it to size text objects when they are made.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual float line_width(const std::string& line, const TextStyle& style) = 0;
    virtual float line_height(const TextStyle& style) = 0;
};

// Splits text into lines no wider than max_width (0: only at line breaks), breaking between words.
std::vector<std::string> wrap_text(const std::string& text, const TextStyle& style, float max_width,
                                   TextMeasurer& measurer);

}  // namespace platform
