// Making display objects, and the metrics of the content area they live in.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/device/device_profile.h"
#include "platform/display/node.h"

namespace platform {

class Display {
  public:
    Display(DisplayMetrics metrics, TextMeasurer& measurer)
        : metrics_(std::move(metrics)), measurer_(measurer) {}

    const DisplayMetrics& metrics() const { return metrics_; }
    float content_width() const { return metrics_.content_width; }
    float content_height() const { return metrics_.content_height; }
    float center_x() const { return metrics_.content_width / 2; }
    float center_y() const { return metrics_.content_height / 2; }

    std::shared_ptr<Group> new_group() const { return std::make_shared<Group>(); }
    // An image sized in content units; the variant for the display's scale is chosen when drawn.
    std::shared_ptr<Image> new_image(const std::string& path, float w, float h) const {
        return std::make_shared<Image>(path, w, h);
    }
    std::shared_ptr<GradientRect> new_rect(float w, float h, Color top, Color bottom) const {
        return std::make_shared<GradientRect>(w, h, top, bottom);
    }
    std::shared_ptr<GradientRect> new_rect(float w, float h, Color fill) const {
        return new_rect(w, h, fill, fill);
    }
    // A text; with wrap_width > 0 it breaks into lines no wider than that and is that wide. Its
    // content may be changed later with set_text. The text is taken, not copied, when the caller
    // gives it up (a label of megabytes is then held once).
    std::shared_ptr<Text> new_text(std::string text, const TextStyle& style,
                                   float wrap_width = 0) const {
        return make_text(std::move(text), style, wrap_width, false);
    }
    // A text whose lines wider than max_width are drawn cut, ended by an ellipsis, within it.
    std::shared_ptr<Text> new_fitted_text(std::string text, const TextStyle& style,
                                          float max_width) const {
        return std::make_shared<Text>(std::move(text), style, 0, false, measurer_, max_width);
    }
    std::shared_ptr<Text> new_embossed_text(std::string text, const TextStyle& style) const {
        return make_text(std::move(text), style, 0, true);
    }

    // The width of one line of text in the style, in content units.
    float text_width(const std::string& line, const TextStyle& style) const {
        return measurer_.line_width(line, style);
    }
    float line_height(const TextStyle& style) const { return measurer_.line_height(style); }

  private:
    std::shared_ptr<Text> make_text(std::string text, const TextStyle& style, float wrap_width,
                                    bool embossed) const;
    DisplayMetrics metrics_;
    TextMeasurer& measurer_;
};

}  // namespace platform
