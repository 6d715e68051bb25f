#include "platform/backend/sdl_painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace platform {

namespace {
// Textures not drawn in this many frames are released.
constexpr uint64_t kKeepFrames = 90;

uint8_t scaled(uint8_t a, float alpha) {
    return static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.f, 1.f) * a));
}

uint32_t pack(Color c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

bool all_opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// JPEG pictures decode to 3-byte RGB, for which SDL's general converter goes pixel by pixel and
// takes longer than the decoding itself; this loop is a few times faster.
bool rgb24_to_xrgb(const SDL_Surface* s, void* pixels, int pitch) {
    if (s->format->format != SDL_PIXELFORMAT_RGB24) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* in =
            static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < s->w; ++x, in += 3)
            out[x] = 0xFF000000u | (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
    }
    return true;
}
}  // namespace

// Opaque pictures become XRGB textures copied without blending, the fast path of the software
// renderer; the pixels are converted straight into the texture, so a large picture is never held
// three times over while it loads.
SdlPainter::Cached SdlPainter::make_image_texture(SDL_Renderer* renderer, SDL_Surface* s) {
    Cached c;
    c.w = s->w;
    c.h = s->h;
    c.opaque = all_opaque(s);
    const Uint32 format = c.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    c.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (!c.texture) return c;
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        ok = (format == SDL_PIXELFORMAT_RGB888 && rgb24_to_xrgb(s, pixels, pitch)) ||
             SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, format, pixels,
                               pitch) == 0;
        SDL_UnlockTexture(c.texture);
    }
    if (!ok) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
        return c;
    }
    SDL_SetTextureBlendMode(c.texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return c;
}

void SdlPainter::blit(Cached& c, const SDL_FRect& dst, float alpha) {
    c.used = frame_;
    if (!c.texture) return;
    const bool faded = alpha < 0.999f;
    if (c.opaque)
        SDL_SetTextureBlendMode(c.texture, faded ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(c.texture, scaled(255, alpha));
    // Whole pixels: a copy at the texture's own size then takes the unscaled path.
    SDL_Rect d{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
               static_cast<int>(std::lround(dst.x + dst.w)) - static_cast<int>(std::lround(dst.x)),
               static_cast<int>(std::lround(dst.y + dst.h)) - static_cast<int>(std::lround(dst.y))};
    if (std::abs(d.w - c.w) <= 1 && std::abs(d.h - c.h) <= 1) {
        d.w = c.w;
        d.h = c.h;
    }
    if (d.w > 0 && d.h > 0) SDL_RenderCopy(renderer_, c.texture, nullptr, &d);
}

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
    for (auto& [k, c] : gradients_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : canvases_)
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
    drop_old(gradients_);
    drop_old(canvases_);
}

void SdlPainter::gradient(const Rect& r, Color top, Color bottom, float alpha) {
    SDL_FRect p = to_pixels(r);
    const int w = std::max(1, static_cast<int>(std::lround(p.w)));
    const int h = std::max(1, static_cast<int>(std::lround(p.h)));
    // A gradient is drawn once into a texture of its pixel size and copied from then on.
    auto key = std::make_tuple(w, h, pack(top), pack(bottom));
    auto it = gradients_.find(key);
    if (it == gradients_.end()) {
        Cached c;
        c.w = w;
        c.h = h;
        c.opaque = top.a == 255 && bottom.a == 255;
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        if (c.texture && SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < h; ++y) {
                const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
                auto mix = [t](uint8_t a, uint8_t b) {
                    return static_cast<uint32_t>(std::lround(a + (b - a) * t));
                };
                const uint32_t px = (mix(top.a, bottom.a) << 24) | (mix(top.r, bottom.r) << 16) |
                                    (mix(top.g, bottom.g) << 8) | mix(top.b, bottom.b);
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                        static_cast<ptrdiff_t>(y) * pitch);
                std::fill(row, row + w, px);
            }
            SDL_UnlockTexture(c.texture);
            SDL_SetTextureBlendMode(c.texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        it = gradients_.emplace(key, c).first;
    }
    blit(it->second, p, alpha);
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

namespace {

// A JPEG cut short still decodes, its missing part filled in grey: it must end with its
// end-of-image marker, which nothing in the compressed data can spell.
bool jpeg_is_whole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto size = static_cast<std::streamoff>(in.tellg());
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string end(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(end.data(), tail);
    return end.find("\xFF\xD9") != std::string::npos;
}

SDL_Surface* load_picture(const std::filesystem::path& file, std::string* why) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((ext == ".jpg" || ext == ".jpeg") && std::filesystem::is_regular_file(file) &&
        !jpeg_is_whole(file)) {
        *why = "the file is cut short";
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) *why = IMG_GetError();
    return s;
}

}  // namespace

std::optional<std::string> SdlPainter::picture_fault(const std::string& path) {
    const std::string file = resolve(path);
    std::string why;
    SDL_Surface* s = load_picture(resources_ / file, &why);
    if (!s) return "the picture " + file + " cannot be read (" + why + ")";
    SDL_FreeSurface(s);
    return std::nullopt;
}

void SdlPainter::image(const std::string& path, const Rect& r, float alpha) {
    auto it = images_.find(path);
    if (it == images_.end()) {
        Cached c;
        const std::string file = resolve(path);
        std::string why;
        if (SDL_Surface* s = load_picture(resources_ / file, &why)) {
            c = make_image_texture(renderer_, s);
            SDL_FreeSurface(s);
        } else if (on_broken_picture) {
            on_broken_picture(file, why);
        }
        it = images_.emplace(path, c).first;
    }
    SDL_FRect dst = to_pixels(r);
    if (!it->second.texture) {
        it->second.used = frame_;
        // A missing image shows as a grey box, so the gap is plain to see.
        SDL_SetRenderDrawColor(renderer_, 128, 128, 128, scaled(255, alpha));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    blit(it->second, dst, alpha);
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
    blit(it->second, to_pixels(r), alpha);
}

void SdlPainter::canvas(uint64_t key, uint64_t version, const Rect& r,
                        const std::function<void(PixelBuffer&)>& paint, float alpha) {
    const SDL_FRect p = to_pixels(r);
    const int w = std::max(1, static_cast<int>(std::lround(p.w)));
    const int h = std::max(1, static_cast<int>(std::lround(p.h)));
    Canvas& c = canvases_[key];
    if (c.texture && (c.w != w || c.h != h)) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
    }
    if (!c.texture) {
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, w, h);
        c.w = w;
        c.h = h;
        c.opaque = false;
        c.version = version + 1;  // painted below
        if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    }
    if (c.texture && c.version != version) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) {
            PixelBuffer buffer{static_cast<uint32_t*>(pixels), w, h, pitch / 4};
            for (int y = 0; y < h; ++y)
                std::fill(buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch,
                          buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch + w, 0u);
            paint(buffer);
            SDL_UnlockTexture(c.texture);
            c.version = version;
        }
    }
    blit(c, p, alpha);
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
