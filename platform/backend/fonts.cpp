#include "platform/backend/fonts.h"

#include <cmath>

namespace platform {

std::filesystem::path Fonts::find(const std::filesystem::path& resources, const char* file) {
    const auto relative = std::filesystem::path("assets") / "fonts" / file;
    std::error_code error;
    if (std::filesystem::exists(resources / relative, error)) return resources / relative;
    missing_.push_back(relative.string());
    return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file;
}

Fonts::Fonts(const std::filesystem::path& resources, float pixels_per_unit)
    : regular_(find(resources, "DejaVuSans.ttf")),
      bold_(find(resources, "DejaVuSans-Bold.ttf")),
      scale_(pixels_per_unit) {
    if (!TTF_WasInit()) TTF_Init();
}

Fonts::~Fonts() {
    for (auto& [key, f] : open_) TTF_CloseFont(f);
}

std::optional<std::string> Fonts::fault() {
    for (auto style : {FontStyle::Regular, FontStyle::Bold}) {
        const auto& file = style == FontStyle::Bold ? bold_ : regular_;
        TTF_Font* f = font(style, 12);
        int w = 0, h = 0;
        if (!f) return "the font " + file.string() + " cannot be read (" + TTF_GetError() + ")";
        if (TTF_SizeUTF8(f, "Ag", &w, &h) != 0 || w <= 0 || h <= 0)
            return "the font " + file.string() + " draws no text";
    }
    return std::nullopt;
}

int Fonts::pixel_size(const TextStyle& style) const {
    return std::max(1, static_cast<int>(std::lround(style.size * scale_)));
}

TTF_Font* Fonts::font(FontStyle style, int px) {
    auto key = std::make_pair(static_cast<int>(style), px);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    const auto& file = style == FontStyle::Bold ? bold_ : regular_;
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), px);
    open_[key] = f;
    return f;
}

float Fonts::line_width(const std::string& line, const TextStyle& style) {
    TTF_Font* f = font(style.font, pixel_size(style));
    int w = 0, h = 0;
    if (!f || line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w) / scale_;
}

float Fonts::line_height(const TextStyle& style) {
    TTF_Font* f = font(style.font, pixel_size(style));
    if (!f) return style.size * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(f)) / scale_;
}

}  // namespace platform
