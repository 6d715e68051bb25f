#include "platform/backend/sdl_painter.h"

#include <SDL_image.h>

#include <cmath>

namespace platform {

namespace {
// Textures not drawn in this many frames are released.
constexpr uint64_t kKeepFrames = 90;

uint8_t scaled(uint8_t a, float alpha) {
    return static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.f, 1.f) * a));
}
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, const DisplayMetrics& metrics,
                       std::filesystem::path resources, Fonts& fonts)
    : renderer_(renderer), metrics_(metrics), resources_(std::move(resources)), fonts_(fonts) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() {
    for (auto& [k, c] : images_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_)
        if (c.texture) SDL_DestroyTexture(c.texture);
}

SDL_FRect SdlPainter::to_pixels(const Rect& r) const {
    return {metrics_.origin_px_x + r.x * metrics_.scale_x,
            metrics_.origin_px_y + r.y * metrics_.scale_y, r.w * metrics_.scale_x,
            r.h * metrics_.scale_y};
}

void SdlPainter::frame(const Node& root) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clips_.clear();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    root.draw(*this, Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha));
    SDL_RenderSetClipRect(renderer_, nullptr);

    // Letterbox bars: whatever lies outside the content area is painted black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const float W = static_cast<float>(metrics_.pixel_width);
    const float H = static_cast<float>(metrics_.pixel_height);
    const float left = metrics_.origin_px_x, top = metrics_.origin_px_y;
    const float cw = metrics_.content_width * metrics_.scale_x;
    const float ch = metrics_.content_height * metrics_.scale_y;
    const SDL_FRect bars[] = {{0, 0, W, top},
                              {0, top + ch, W, H - top - ch},
                              {0, top, left, ch},
                              {left + cw, top, W - left - cw, ch}};
    for (const auto& b : bars)
        if (b.w > 0.5f && b.h > 0.5f) SDL_RenderFillRectF(renderer_, &b);
    sweep();
}

void SdlPainter::sweep() {
    auto drop_old = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame_ - it->second.used > kKeepFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop_old(images_);
    drop_old(texts_);
}

void SdlPainter::gradient(const Rect& r, Color top, Color bottom, float alpha) {
    SDL_FRect p = to_pixels(r);
    auto vertex = [&](float x, float y, Color c) {
        return SDL_Vertex{{x, y}, {c.r, c.g, c.b, scaled(c.a, alpha)}, {0, 0}};
    };
    SDL_Vertex v[4] = {vertex(p.x, p.y, top), vertex(p.x + p.w, p.y, top),
                       vertex(p.x + p.w, p.y + p.h, bottom), vertex(p.x, p.y + p.h, bottom)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

std::string SdlPainter::resolve(const std::string& path) {
    auto it = resolved_.find(path);
    if (it != resolved_.end()) return it->second;
    std::string found = path;
    auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        for (const auto& suffix : metrics_.suffix_fallbacks) {
            std::string candidate = path.substr(0, dot) + suffix + path.substr(dot);
            if (std::filesystem::exists(resources_ / candidate)) {
                found = candidate;
                break;
            }
        }
    }
    resolved_[path] = found;
    return found;
}

void SdlPainter::image(const std::string& path, const Rect& r, float alpha) {
    auto it = images_.find(path);
    if (it == images_.end()) {
        Cached c;
        if (SDL_Surface* s = IMG_Load((resources_ / resolve(path)).string().c_str())) {
            c.texture = SDL_CreateTextureFromSurface(renderer_, s);
            c.w = s->w;
            c.h = s->h;
            SDL_FreeSurface(s);
            if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        }
        it = images_.emplace(path, c).first;
    }
    it->second.used = frame_;
    SDL_FRect dst = to_pixels(r);
    if (!it->second.texture) {
        // A missing image shows as a grey box, so the gap is plain to see.
        SDL_SetRenderDrawColor(renderer_, 128, 128, 128, scaled(255, alpha));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    SDL_SetTextureAlphaMod(it->second.texture, scaled(255, alpha));
    SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
}

void SdlPainter::text_line(const std::string& line, const TextStyle& style, const Rect& r,
                           float alpha) {
    if (line.empty()) return;
    const int px = fonts_.pixel_size(style);
    const uint32_t rgba = (uint32_t{style.color.r} << 24) | (uint32_t{style.color.g} << 16) |
                          (uint32_t{style.color.b} << 8) | style.color.a;
    auto key = std::make_tuple(line, static_cast<int>(style.font), px, rgba);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Cached c;
        if (TTF_Font* f = fonts_.font(style.font, px)) {
            SDL_Color color{style.color.r, style.color.g, style.color.b, style.color.a};
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), color)) {
                c.texture = SDL_CreateTextureFromSurface(renderer_, s);
                c.w = s->w;
                c.h = s->h;
                SDL_FreeSurface(s);
                if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            }
        }
        it = texts_.emplace(key, c).first;
    }
    it->second.used = frame_;
    if (!it->second.texture) return;
    SDL_FRect dst = to_pixels(r);
    SDL_SetTextureAlphaMod(it->second.texture, scaled(255, alpha));
    SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
}

void SdlPainter::push_clip(const Rect& r) {
    SDL_FRect p = to_pixels(r);
    SDL_Rect c{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
               static_cast<int>(std::ceil(p.x + p.w)) - static_cast<int>(std::floor(p.x)),
               static_cast<int>(std::ceil(p.y + p.h)) - static_cast<int>(std::floor(p.y))};
    if (!clips_.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&c, &clips_.back(), &out)) out = SDL_Rect{0, 0, 0, 0};
        c = out;
    }
    clips_.push_back(c);
    // An empty clip would mean "no clip" to SDL; a one-pixel clip off screen hides everything.
    SDL_Rect use = c.w > 0 && c.h > 0 ? c : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &use);
}

void SdlPainter::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_Rect use = clips_.back().w > 0 ? clips_.back() : SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &use);
    }
}

}  // namespace platform
