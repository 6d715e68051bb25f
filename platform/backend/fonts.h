// Fonts from the resources (DejaVu), opened once per pixel size, and text measured at the device's
// own scale so that what is measured is what is drawn.
#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/painter.h"

namespace platform {

class Fonts final : public TextMeasurer {
  public:
    Fonts(const std::filesystem::path& resources, float pixels_per_unit);
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Why the fonts cannot draw text (a file missing, unreadable or not a font); nothing when both
    // open and measure a line.
    std::optional<std::string> fault();

    // The shipped fonts that were not found, as paths under the resources; the system's copy of
    // each draws in its place.
    const std::vector<std::string>& missing() const { return missing_; }

    float line_width(const std::string& line, const TextStyle& style) override;
    float line_height(const TextStyle& style) override;

    TTF_Font* font(FontStyle style, int pixel_size);
    int pixel_size(const TextStyle& style) const;
    float pixels_per_unit() const { return scale_; }

  private:
    std::filesystem::path find(const std::filesystem::path& resources, const char* file);

    std::vector<std::string> missing_;
    std::filesystem::path regular_, bold_;
    float scale_;
    std::map<std::pair<int, int>, TTF_Font*> open_;
};

}  // namespace platform
