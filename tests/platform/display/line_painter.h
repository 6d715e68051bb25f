// A painter that draws nothing and records the text lines it is given and where.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display/painter.h"

namespace input_tests {

// Lets a test check text layout without a screen: text_line() appends to both vectors, so lines[i]
// and boxes[i] belong together, in drawing order. The other calls do nothing, so clips and masks
// hide no line from the record and a canvas callback is not run. Successive draws add up, as
// nothing empties the vectors.
class LinePainter final : public platform::Painter {
  public:
    using Rect = platform::Rect;
    using Color = platform::Color;
    void gradient(const Rect&, Color, Color, float) override {}
    void image(const std::string&, const Rect&, float) override {}
    void text_line(const std::string& line, const platform::TextStyle&, const Rect& r,
                   float) override {
        lines.push_back(line);
        boxes.push_back(r);
    }
    void push_clip(const Rect&) override {}
    void pop_clip() override {}
    void push_mask(const std::string&, const Rect&, platform::MaskMode) override {}
    void pop_mask() override {}
    void canvas(uint64_t, uint64_t, const Rect&, const std::function<void(platform::PixelBuffer&)>&,
                float, size_t) override {}
    std::vector<std::string> lines;
    std::vector<Rect> boxes;
};

}  // namespace input_tests
