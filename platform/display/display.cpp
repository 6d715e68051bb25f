/*
 * Builds each Text around the display's own measurer, which it keeps by reference and must not
 * outlive.
 */
#include "platform/display/display.h"

namespace platform {

std::shared_ptr<Text> Display::make_text(std::string text, const TextStyle& style, float wrap_width,
                                         bool embossed) const {
    return std::make_shared<Text>(std::move(text), style, wrap_width, embossed, measurer_);
}

}  // namespace platform
