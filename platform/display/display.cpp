#include "platform/display/display.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Text> Display::make_text(const std::string& text, const TextStyle& style,
                                         float wrap_width, bool embossed) const {
    std::vector<Text::Line> lines;
    float widest = 0;
    for (auto& line : wrap_text(text, style, wrap_width, measurer_)) {
        float w = measurer_.line_width(line, style);
        widest = std::max(widest, w);
        lines.push_back({std::move(line), w});
    }
    float w = wrap_width > 0 ? wrap_width : widest;
    return std::make_shared<Text>(text, style, std::move(lines), measurer_.line_height(style), w,
                                  embossed);
}

}  // namespace platform
