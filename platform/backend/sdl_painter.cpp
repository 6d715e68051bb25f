#include "platform/backend/sdl_painter.h"

#include "platform/backend/picture_file.h"
#include "platform/backend/picture_scale.h"
#include "platform/backend/sdl_memory.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
// A mask's coverage not used for this many frames is let go; texts, gradients and layers not drawn
// in a frame are released at its end.
constexpr uint64_t kKeepFrames = 90;
// A part of the layers in front goes into the kept picture once it has stayed as it is for this
// many frames drawn (not while a sheet still slides in).
constexpr int kStillFrames = 1;

// A picture drawn within a pixel of its texture's size is copied at the texture's size.
bool near(int a, int b) {
    return std::abs(a - b) <= 1;
}

uint8_t scaled(uint8_t a, float alpha) {
    return static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.f, 1.f) * a));
}

uint32_t pack(Color c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

// A colour glyph's premultiplied pixel, faded by the text colour's alpha, laid over the text's
// ink of alpha `ink` in that colour: a pixel of straight alpha, as the texture blends.
uint32_t colour_over(uint32_t glyph, Color text, uint32_t ink) {
    auto faded = [&](int shift) { return (((glyph >> shift) & 0xFF) * text.a + 127) / 255; };
    const uint32_t keep = 255 - faded(24);
    const uint32_t a = faded(24) + (ink * keep + 127) / 255;
    if (a == 0) return 0;
    auto straight = [&](int shift, uint32_t base) {
        const uint32_t premultiplied = faded(shift) + (base * ink * keep + 32512) / 65025;
        return std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a);
    };
    return (a << 24) | (straight(16, text.r) << 16) | (straight(8, text.g) << 8) |
           straight(0, text.b);
}

// Every pixel of the ARGB rows has full alpha.
bool all_opaque(const void* pixels, int w, int h, int pitch) {
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                            static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}
}  // namespace

// A picture's texture while its pixels are written: locked from when it is made until it is
// finished (or discarded).
struct SdlPainter::PictureLoad {
    explicit PictureLoad(SDL_Renderer* to) : renderer(to) {}

    SDL_Renderer* renderer;
    Cached c;
    void* pixels = nullptr;
    int pitch = 0;
    bool alpha = false;

    unsigned char* make_texture(int tw, int th, bool has_alpha) {
        c.w = tw;
        c.h = th;
        alpha = has_alpha;
        // ARGB even without alpha: the decoders and the filter write those pixels' top byte as
        // 0xFF, and a texture of the frame's own format is copied row by row (three times as fast
        // as converting XRGB on a tablet's frame).
        c.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, tw, th);
        if (!c.texture || SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) != 0) {
            pixels = nullptr;
            return nullptr;
        }
        return static_cast<unsigned char*>(pixels);
    }
    // The rows a decoder writes a tw × th picture into: the texture's own.
    unsigned char* texture_rows(int tw, int th, bool has_alpha, int* row_bytes) {
        unsigned char* out = make_texture(tw, th, has_alpha);
        *row_bytes = pitch;
        return out;
    }
    // Lets go of a texture that was not filled, so another can be made in its place.
    void discard() {
        if (!c.texture) return;
        if (pixels) SDL_UnlockTexture(c.texture);
        SDL_DestroyTexture(c.texture);
        c = Cached{};
        pixels = nullptr;
    }
    Cached finish(bool ok) {
        if (ok) c.opaque = !alpha || all_opaque(pixels, c.w, c.h, pitch);
        if (pixels) SDL_UnlockTexture(c.texture);
        if (!ok) {
            if (c.texture) SDL_DestroyTexture(c.texture);
            return Cached{};
        }
        SDL_SetTextureBlendMode(c.texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        return c;
    }
};

// A picture drawn at its file's size is decoded straight into its texture, so its pixels are never
// held twice while it loads; one drawn at another size is decoded (a JPEG at the smallest eighth
// of its size that still covers it) and scaled once into a texture of the pixels it covers. The
// first frame's pictures come from decoded copies when they have one. Opaque pictures are copied
// without blending, the fast path of the software renderer.
SdlPainter::Cached SdlPainter::load_picture_texture(const std::string& path, int w, int h,
                                                    std::string* why) {
    LastingBlocks lasting;
    const std::string resolved = resolve(path);
    const std::filesystem::path file = resources_ / resolved;
    PictureLoad load(renderer_);
    const bool first_frame = frame_ <= 1 && copies_.has_value();
    if (first_frame) {
        if (load_decoded_copy(load, file, w, h)) {
            ++picture_stats_.from_copies;
            return load.finish(true);
        }
        load.discard();
    }
    const bool ok = decode_picture_into(load, path, file, w, h, why);
    if (ok && first_frame && load.pixels)
        copies_->save(file, w, h,
                      DecodedCopies::Rows{load.pixels, load.c.w, load.c.h, load.pitch, load.alpha});
    return load.finish(ok);
}

bool SdlPainter::load_decoded_copy(PictureLoad& load, const std::filesystem::path& file, int w,
                                   int h) {
    bool copy_alpha = false;
    return copies_->load(
        file, w, h,
        [&](int tw, int th, bool has_alpha, int* row_bytes) {
            return load.texture_rows(tw, th, has_alpha, row_bytes);
        },
        &copy_alpha);
}

// Decoded straight into the texture when drawn at (about) the size decoded, else into rows of its
// own that are then scaled into it.
bool SdlPainter::decode_picture_into(PictureLoad& load, const std::string& path,
                                     const std::filesystem::path& file, int w, int h,
                                     std::string* why) {
    std::vector<uint32_t> decoded;
    int dw = 0, dh = 0;
    DecodeSize size{w, h};
    const bool ok = decode_picture(
        file,
        [&](int tw, int th, bool has_alpha, int* row_bytes) -> unsigned char* {
            if (near(tw, w) && near(th, h)) return load.texture_rows(tw, th, has_alpha, row_bytes);
            dw = tw;
            dh = th;
            load.alpha = has_alpha;
            decoded.resize(static_cast<size_t>(tw) * static_cast<size_t>(th));
            *row_bytes = tw * 4;
            return reinterpret_cast<unsigned char*>(decoded.data());
        },
        why, &size);
    if (ok) {
        ++picture_stats_.decoded;
        file_sizes_[path] = FileSize{size.file_width, size.file_height};
    }
    if (ok && !decoded.empty()) {
        const bool has_alpha = load.alpha;
        if (!load.make_texture(w, h, has_alpha)) return false;
        resample(ConstPixelRows{decoded.data(), dw, dh, dw},
                 PixelRows{static_cast<uint32_t*>(load.pixels), w, h, load.pitch / 4}, has_alpha);
        ++picture_stats_.scaled;
    }
    return ok;
}

SdlPainter::Cached& SdlPainter::picture(const std::string& path, int w, int h) {
    // Drawn within a pixel of its file's size, it is kept at that size.
    int kw = w, kh = h;
    if (auto size = file_sizes_.find(path); size != file_sizes_.end())
        if (near(size->second.w, w) && near(size->second.h, h)) {
            kw = size->second.w;
            kh = size->second.h;
        }
    LastDrawn& last = last_drawn_[path];
    const bool moving = last.frame + 1 == frame_ && (last.w != w || last.h != h);
    last = LastDrawn{w, h, frame_};
    auto key = std::make_tuple(path, kw, kh);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) {
        it->second.used = frame_;
        return it->second;
    }
    if (moving) {
        // In motion: the copy drawn most recently stands in, stretched.
        Cached* best = nullptr;
        for (auto at = pictures_.lower_bound(std::make_tuple(path, INT_MIN, INT_MIN));
             at != pictures_.end() && std::get<0>(at->first) == path; ++at)
            if (at->second.texture && (!best || at->second.used > best->used)) best = &at->second;
        if (best) {
            best->used = frame_;
            return *best;
        }
    }
    // Room is made first, so the pixels held never run past the budget by the new picture's.
    keep_within_budget(static_cast<size_t>(kw) * static_cast<size_t>(kh) * 4);
    std::string why;
    Cached c = load_picture_texture(path, w, h, &why);
    if (!c.texture && on_broken_picture) on_broken_picture(resolve(path), why);
    // The file's size is known now: the key follows it.
    if (auto size = file_sizes_.find(path); size != file_sizes_.end())
        if (near(size->second.w, w) && near(size->second.h, h))
            key = std::make_tuple(path, size->second.w, size->second.h);
    c.used = frame_;
    picture_bytes_ += static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 4;
    auto [at, inserted] = pictures_.emplace(key, c);
    if (!inserted) {
        // Found under the key it has now after all: the one made twice goes.
        picture_bytes_ -= static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 4;
        if (c.texture) SDL_DestroyTexture(c.texture);
        at->second.used = frame_;
    }
    keep_within_budget();
    return at->second;
}

void SdlPainter::keep_within_budget(size_t coming) {
    while (picture_bytes_ + coming > picture_budget_) {
        auto oldest = pictures_.end();
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
            if (it->second.used != frame_ &&
                (oldest == pictures_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == pictures_.end()) return;  // all of it is this frame's
        picture_bytes_ -=
            static_cast<size_t>(oldest->second.w) * static_cast<size_t>(oldest->second.h) * 4;
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        pictures_.erase(oldest);
        ++picture_stats_.dropped;
    }
}

size_t SdlPainter::default_picture_budget(int pixel_width, int pixel_height) {
    constexpr double kPhone = 640.0 * 1136.0;
    const double pixels = std::max(0, pixel_width) * static_cast<double>(std::max(0, pixel_height));
    return std::max(kPictureBudget,
                    static_cast<size_t>(static_cast<double>(kPictureBudget) * pixels / kPhone));
}

SdlPainter::PictureStats SdlPainter::picture_stats() const {
    PictureStats s = picture_stats_;
    s.bytes = picture_bytes_;
    s.kept = pictures_.size();
    return s;
}

namespace {
// The pixels whose centres a rectangle of device pixels covers, edges rounded.
SDL_Rect whole_pixels(const SDL_FRect& r) {
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    return SDL_Rect{x, y, static_cast<int>(std::lround(r.x + r.w)) - x,
                    static_cast<int>(std::lround(r.y + r.h)) - y};
}
}  // namespace

void SdlPainter::blit(Cached& c, const SDL_FRect& dst, float alpha) {
    c.used = frame_;
    if (beneath_.drawing_now) c.beneath = beneath_.drawing;
    if (!c.texture) return;
    const bool faded = alpha < 0.999f;
    if (c.opaque)
        SDL_SetTextureBlendMode(c.texture, faded ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(c.texture, scaled(255, alpha));
    // Whole pixels: a copy at the texture's own size then takes the unscaled path.
    SDL_Rect d = whole_pixels(dst);
    if (near(d.w, c.w) && near(d.h, c.h)) {
        d.w = c.w;
        d.h = c.h;
        SDL_RenderCopy(renderer_, c.texture, nullptr, &d);
        return;
    }
    if (d.w > 0 && d.h > 0) stretch(c, d);
}

void SdlPainter::stretch(const Cached& c, const SDL_Rect& d) {
    int tw = metrics_.pixel_width, th = metrics_.pixel_height;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &tw, &th);
    const SDL_Rect bounds{0, 0, tw, th};
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&d, &bounds, &inside)) return;
    if (inside.w == d.w && inside.h == d.h) {
        SDL_RenderCopy(renderer_, c.texture, nullptr, &d);
        return;
    }
    // The part of the texture that lands inside, to the nearest texture pixel.
    const double kx = static_cast<double>(c.w) / d.w, ky = static_cast<double>(c.h) / d.h;
    const int sx = static_cast<int>(std::floor((inside.x - d.x) * kx));
    const int sy = static_cast<int>(std::floor((inside.y - d.y) * ky));
    const int sr = static_cast<int>(std::ceil((inside.x + inside.w - d.x) * kx));
    const int sb = static_cast<int>(std::ceil((inside.y + inside.h - d.y) * ky));
    const SDL_Rect src{sx, sy, std::max(1, std::min(sr, c.w) - sx),
                       std::max(1, std::min(sb, c.h) - sy)};
    SDL_RenderCopy(renderer_, c.texture, &src, &inside);
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, const DisplayMetrics& metrics,
                       std::filesystem::path resources, Fonts& fonts)
    : renderer_(renderer),
      metrics_(metrics),
      resources_(std::move(resources)),
      fonts_(fonts),
      picture_budget_(default_picture_budget(metrics.pixel_width, metrics.pixel_height)),
      recorded_([this](const Rect& r) { return to_pixels(r); }) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() {
    for (auto& [k, c] : pictures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : gradients_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto* cache : {&layers_, &results_})
        for (auto& [k, c] : *cache)
            if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : canvases_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    release_beneath();
}

SDL_FRect SdlPainter::to_pixels(const Rect& r) const {
    return {metrics_.origin_px_x + r.x * metrics_.scale_x - offset_x_,
            metrics_.origin_px_y + r.y * metrics_.scale_y - offset_y_, r.w * metrics_.scale_x,
            r.h * metrics_.scale_y};
}

void SdlPainter::begin_frame(bool clear) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clips_.clear();
    masks_.clear();
    offset_x_ = offset_y_ = 0;
    if (!clear) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlPainter::end_frame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Letterbox bars: whatever lies outside the content area is painted black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const float width = static_cast<float>(metrics_.pixel_width);
    const float height = static_cast<float>(metrics_.pixel_height);
    const float left = metrics_.origin_px_x, top = metrics_.origin_px_y;
    const float cw = metrics_.content_width * metrics_.scale_x;
    const float ch = metrics_.content_height * metrics_.scale_y;
    const SDL_FRect bars[] = {{0, 0, width, top},
                              {0, top + ch, width, height - top - ch},
                              {0, top, left, ch},
                              {left + cw, top, width - left - cw, ch}};
    // Opaque black over anything is black: filled as it stands, without blending each pixel.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    for (const auto& b : bars)
        if (b.w > 0.5f && b.h > 0.5f) SDL_RenderFillRectF(renderer_, &b);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    sweep();
}

void SdlPainter::frame(const Node& root) {
    // What SDL takes for itself while drawing is given back within the frame.
    ShortLivedBlocks short_lived;
    release_beneath();
    begin_frame();
    root.draw(*this, Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha));
    end_frame();
}

void SdlPainter::frame(const Group& root, const Composition& composition) {
    ShortLivedBlocks short_lived;
    const auto& layers = root.children();
    const bool composed =
        composition.beneath > 0 && composition.beneath <= layers.size() && !root.clip && !root.mask;
    if (!composed) release_beneath();
    // A composed frame's every pixel is copied from the kept picture or painted over opaquely by
    // what lies in front (or, when the copy fails, the frame is cleared after all).
    begin_frame(!composed);
    const Transform world =
        Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha);
    if (!composed) {
        root.draw(*this, world);
        end_frame();
        return;
    }
    // What the layers in front ask, taken down first: the parts of it that stay as they were go
    // into the kept picture with the layers beneath.
    recorded_.clear();
    layer_ends_.clear();
    for (size_t i = composition.beneath; i < layers.size(); ++i) {
        const Node& layer = *layers[i];
        if (layer.visible && layer.alpha > 0)
            layer.draw(recorded_,
                       world.child(layer.x, layer.y, layer.x_scale, layer.y_scale, layer.alpha));
        layer_ends_.push_back(recorded_.units().size());
    }
    const Composition kept = keep_front(composition);
    const auto& units = recorded_.units();
    auto draw_front = [&](Painter& to) {
        for (size_t i = 0; i < units.size(); ++i)
            if (!front_.kept[i]) recorded_.replay(units[i], to);
    };
    const uint64_t drawings = beneath_stats_.drawn;
    if (copy_beneath(root, world, kept, opaque_cover(draw_front))) {
        if (beneath_stats_.drawn == drawings) touch_kept_pictures();
        draw_front(*this);
    } else {
        // Drawn as it is after all, from a cleared frame again (a part may have been copied).
        release_beneath();
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const auto& layer : layers) draw_layer(*layer, world);
    }
    end_frame();
}

void SdlPainter::touch_kept_pictures() {
    // Pictures in the kept picture are drawn in this frame as far as their motion and the budget
    // go: a picture that leaves it to change size is stretched as it would be had it been drawn
    // in every frame, and none of them is let go before one that was drawn.
    class Toucher final : public Painter {
      public:
        explicit Toucher(SdlPainter& painter) : painter_(painter) {}
        void gradient(const Rect&, Color, Color, float) override {}
        void image(const std::string& path, const Rect& r, float) override {
            const SDL_Rect d = whole_pixels(painter_.to_pixels(r));
            const int w = std::max(1, d.w), h = std::max(1, d.h);
            painter_.last_drawn_[path] = LastDrawn{w, h, painter_.frame_};
            int kw = w, kh = h;
            if (auto size = painter_.file_sizes_.find(path); size != painter_.file_sizes_.end())
                if (near(size->second.w, w) && near(size->second.h, h)) {
                    kw = size->second.w;
                    kh = size->second.h;
                }
            if (auto it = painter_.pictures_.find(std::make_tuple(path, kw, kh));
                it != painter_.pictures_.end())
                it->second.used = painter_.frame_;
        }
        void text_line(const std::string&, const TextStyle&, const Rect&, float) override {}
        void canvas(uint64_t, uint64_t, const Rect&, const std::function<void(PixelBuffer&)>&,
                    float, size_t) override {}
        void push_clip(const Rect&) override {}
        void pop_clip() override {}
        void push_mask(const std::string&, const Rect&, MaskMode) override {}
        void pop_mask() override {}

      private:
        SdlPainter& painter_;
    };
    Toucher toucher(*this);
    const auto& units = recorded_.units();
    for (size_t i = 0; i < units.size(); ++i)
        if (front_.kept[i]) recorded_.replay(units[i], toucher);
}

Composition SdlPainter::keep_front(const Composition& composition) {
    const auto& units = recorded_.units();
    FrontParts& f = front_;
    const bool fresh = f.prints.size() != units.size();
    if (fresh) {
        // Another set of parts: none is known to change yet, nor to stay.
        f.prints.assign(units.size(), 0);
        f.changes.assign(units.size(), false);
        f.still.assign(units.size(), 0);
        for (size_t i = 0; i < units.size(); ++i) f.prints[i] = units[i].fingerprint;
    }
    // Parts that changed this frame. When every part of a layer that paints changed, the layer
    // moved as a whole (a sheet sliding in, a fade): that tells nothing of which of its parts
    // change on their own.
    std::vector<bool> changed(units.size(), false), moved(units.size(), false);
    size_t start = 0;
    for (size_t end : layer_ends_) {
        bool all_changed = true;
        for (size_t i = start; i < end; ++i) {
            changed[i] = f.prints[i] != units[i].fingerprint;
            f.prints[i] = units[i].fingerprint;
            if (!changed[i] && units[i].bounds.w > 0 && units[i].bounds.h > 0) all_changed = false;
        }
        for (size_t i = start; i < end; ++i) moved[i] = all_changed;
        start = end;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        if (changed[i]) {
            f.still[i] = 0;
            // A part that changed on its own is drawn in every frame from then on, so a clock
            // ticking or a wheel turning does not draw the kept picture again and again.
            if (!moved[i]) f.changes[i] = true;
        } else if (!fresh && f.still[i] < kStillFrames) {
            ++f.still[i];
        }
    }
    // A part that stays goes into the kept picture unless a part drawn in every frame and drawn
    // before it may paint where it paints (it would then lie under it, not over it).
    f.kept.assign(units.size(), false);
    uint64_t fingerprint = composition.beneath_fingerprint;
    for (size_t i = 0; i < units.size(); ++i) {
        if (f.changes[i] || f.still[i] < kStillFrames) continue;
        bool under = false;
        for (size_t j = 0; j < i && !under; ++j) {
            SDL_Rect both{};
            under = !f.kept[j] && SDL_IntersectRect(&units[j].bounds, &units[i].bounds, &both);
        }
        if (under) continue;
        f.kept[i] = true;
        fingerprint = (fingerprint ^ (units[i].fingerprint + 0x9E3779B97F4A7C15ull + i)) *
                      0xFF51AFD7ED558CCDull;
    }
    beneath_stats_.front_parts = units.size();
    beneath_stats_.front_kept = static_cast<size_t>(std::count(f.kept.begin(), f.kept.end(), true));
    return Composition{composition.beneath, fingerprint};
}

void SdlPainter::draw_layer(const Node& layer, const Transform& root) {
    if (!layer.visible || layer.alpha <= 0) return;
    layer.draw(*this, root.child(layer.x, layer.y, layer.x_scale, layer.y_scale, layer.alpha));
}

bool SdlPainter::copy_beneath(const Group& root, const Transform& world,
                              const Composition& composition, const SDL_Rect& cover) {
    Beneath& b = beneath_;
    if (!b.texture) {
        LastingBlocks lasting;  // kept while the overlay is up
        b.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      metrics_.pixel_width, metrics_.pixel_height);
        if (!b.texture) return false;
        // Copied over the cleared frame as it stands: the very pixels drawing it there gives.
        SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_NONE);
        b.holds.reset();
    }
    if (b.holds != composition) {
        if (SDL_SetRenderTarget(renderer_, b.texture) != 0) return false;
        b.holds.reset();
        ++b.drawing;
        b.drawing_now = true;
        // As the frame would be drawn from its start: black, with no clip.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (size_t i = 0; i < composition.beneath; ++i) draw_layer(*root.children()[i], world);
        const auto& units = recorded_.units();
        for (size_t i = 0; i < units.size(); ++i)
            if (front_.kept[i]) recorded_.replay(units[i], *this);
        b.drawing_now = false;
        SDL_SetRenderTarget(renderer_, nullptr);
        clips_.clear();
        SDL_RenderSetClipRect(renderer_, nullptr);
        b.holds = composition;
        ++beneath_stats_.drawn;
    }
    // The frame around the cover: above and below it across the whole width, then either side.
    const int w = metrics_.pixel_width, h = metrics_.pixel_height;
    const int right = cover.x + cover.w, bottom = cover.y + cover.h;
    const SDL_Rect parts[] = {{0, 0, w, cover.y},
                              {0, bottom, w, h - bottom},
                              {0, cover.y, cover.x, cover.h},
                              {right, cover.y, w - right, cover.h}};
    const bool covered = cover.w > 0 && cover.h > 0;
    const SDL_Rect whole{0, 0, w, h};
    beneath_stats_.copied_pixels = 0;
    for (const SDL_Rect& part : parts) {
        const SDL_Rect& r = covered ? part : whole;
        if (r.w > 0 && r.h > 0) {
            if (SDL_RenderCopy(renderer_, b.texture, &r, &r) != 0) return false;
            beneath_stats_.copied_pixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
        }
        if (!covered) break;
    }
    ++beneath_stats_.copied;
    return true;
}

SDL_Rect SdlPainter::opaque_picture_rect(const std::string& path, const Rect& r, float alpha) {
    if (alpha < 0.999f) return {};
    const SDL_Rect d = whole_pixels(to_pixels(r));
    const int w = std::max(1, d.w), h = std::max(1, d.h);
    // The texture image() will take, found as picture() finds it but without its bookkeeping:
    // the one kept at this size (or the file's, within a pixel), or while the picture changes
    // size, the one drawn last. One still to be made is not known to be opaque.
    int kw = w, kh = h;
    if (auto size = file_sizes_.find(path); size != file_sizes_.end())
        if (near(size->second.w, w) && near(size->second.h, h)) {
            kw = size->second.w;
            kh = size->second.h;
        }
    Cached* found = nullptr;
    if (auto it = pictures_.find(std::make_tuple(path, kw, kh)); it != pictures_.end()) {
        found = &it->second;
    } else if (auto last = last_drawn_.find(path); last != last_drawn_.end() &&
                                                   last->second.frame + 1 == frame_ &&
                                                   (last->second.w != w || last->second.h != h)) {
        for (auto at = pictures_.lower_bound(std::make_tuple(path, INT_MIN, INT_MIN));
             at != pictures_.end() && std::get<0>(at->first) == path; ++at)
            if (at->second.texture && (!found || at->second.used > found->used))
                found = &at->second;
    }
    if (!found || !found->texture || !found->opaque) return {};
    // It is drawn this frame: no picture made before it may push it out of the budget.
    found->used = frame_;
    // Drawn at its own size within a pixel of d, or stretched over d: either way every pixel of d
    // short of its last row and column is painted.
    SDL_Rect painted{d.x, d.y, d.w - 1, d.h - 1};
    const SDL_Rect frame{0, 0, metrics_.pixel_width, metrics_.pixel_height};
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&painted, &frame, &inside)) return {};
    return inside;
}

SDL_Rect SdlPainter::opaque_cover(const std::function<void(Painter&)>& draw) {
    // Walks what the layers will draw, as the painter will be asked, noting what paints over
    // everything beneath it.
    class Finder final : public Painter {
      public:
        explicit Finder(SdlPainter& painter) : painter_(painter) {}
        SDL_Rect best{};
        void gradient(const Rect& r, Color top, Color bottom, float alpha) override {
            // One opaque colour is filled over whole pixels (gradient()), within a pixel of r's.
            if (hidden_ > 0 || pack(top) != pack(bottom) || top.a != 255 || alpha < 0.999f) return;
            const SDL_Rect d = whole_pixels(painter_.to_pixels(r));
            consider(SDL_Rect{d.x, d.y, d.w - 1, d.h - 1});
        }
        void image(const std::string& path, const Rect& r, float alpha) override {
            if (hidden_ == 0) consider(painter_.opaque_picture_rect(path, r, alpha));
        }
        void text_line(const std::string&, const TextStyle&, const Rect&, float) override {}
        void canvas(uint64_t, uint64_t, const Rect&, const std::function<void(PixelBuffer&)>&,
                    float, size_t) override {}
        // Inside a clip or a mask, nothing is counted on.
        void push_clip(const Rect&) override { ++hidden_; }
        void pop_clip() override { --hidden_; }
        void push_mask(const std::string&, const Rect&, MaskMode) override { ++hidden_; }
        void pop_mask() override { --hidden_; }

      private:
        void consider(const SDL_Rect& r) {
            if (r.w > 0 && r.h > 0 &&
                static_cast<int64_t>(r.w) * r.h > static_cast<int64_t>(best.w) * best.h)
                best = r;
        }
        SdlPainter& painter_;
        int hidden_ = 0;
    };
    Finder finder(*this);
    draw(finder);
    return finder.best;
}

void SdlPainter::release_beneath() {
    if (beneath_.texture) SDL_DestroyTexture(beneath_.texture);
    beneath_.texture = nullptr;
    beneath_.holds.reset();
    front_ = FrontParts{};
}

void SdlPainter::forget_texts_lacking_glyphs() {
    bool any = false;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!it->second.lacking) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = texts_.erase(it);
        any = true;
    }
    if (any) release_beneath();
}

SdlPainter::BeneathStats SdlPainter::beneath_stats() const {
    BeneathStats s = beneath_stats_;
    s.kept = beneath_.texture != nullptr;
    return s;
}

void SdlPainter::sweep() {
    // What the kept picture beneath was last drawn with stays while it is kept.
    const uint64_t beneath = beneath_.holds ? beneath_.drawing : 0;
    auto drop_old = [this, beneath](auto& cache, bool beneath_keeps) {
        for (auto it = cache.begin(); it != cache.end();) {
            const bool keep = frame_ == it->second.used ||
                              (beneath_keeps && beneath > 0 && it->second.beneath == beneath);
            if (!keep) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop_old(texts_, true);
    drop_old(gradients_, true);
    // A picture that could not be read is tried again when it is drawn after a frame without it.
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = !it->second.texture && it->second.used != frame_ ? pictures_.erase(it) : std::next(it);
    keep_within_budget();
    // The masks' layers are only the room they are drawn in: made again when needed.
    drop_old(layers_, false);
    drop_old(results_, false);
    for (auto it = coverages_.begin(); it != coverages_.end();)
        it = frame_ - it->second.used > kKeepFrames ? coverages_.erase(it) : std::next(it);
    drop_old(canvases_, true);
}

void SdlPainter::gradient(const Rect& r, Color top, Color bottom, float alpha) {
    SDL_FRect p = to_pixels(r);
    if (pack(top) == pack(bottom) && top.a == 255 && alpha >= 0.999f) {
        // One opaque colour: filled over the same pixels its texture would cover, without
        // reading a texture.
        SDL_Rect d = whole_pixels(p);
        const int tw = std::max(1, static_cast<int>(std::lround(p.w)));
        const int th = std::max(1, static_cast<int>(std::lround(p.h)));
        if (std::abs(d.w - tw) <= 1 && std::abs(d.h - th) <= 1) {
            d.w = tw;
            d.h = th;
        }
        if (d.w > 0 && d.h > 0) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, top.r, top.g, top.b, 255);
            SDL_RenderFillRect(renderer_, &d);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        return;
    }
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

std::optional<std::string> SdlPainter::picture_fault(const std::string& path) {
    const std::string file = resolve(path);
    if (auto why = check_picture(resources_ / file))
        return "the picture " + file + " cannot be read (" + *why + ")";
    return std::nullopt;
}

void SdlPainter::image(const std::string& path, const Rect& r, float alpha) {
    const SDL_FRect dst = to_pixels(r);
    const SDL_Rect d = whole_pixels(dst);
    Cached& c = picture(path, std::max(1, d.w), std::max(1, d.h));
    if (!c.texture) {
        c.used = frame_;
        // A missing image shows as a grey box, so the gap is plain to see.
        SDL_SetRenderDrawColor(renderer_, 128, 128, 128, scaled(255, alpha));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    blit(c, dst, alpha);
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
        LineInk ink;
        if (fonts_.draw(line, style.font, px, ink)) {
            c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, ink.width, ink.height);
            void* pixels = nullptr;
            int pitch = 0;
            if (c.texture && SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) {
                // The style's colour everywhere, its alpha scaled by how much ink covers a pixel;
                // colour glyphs laid over it, as faded as the style's colour is.
                const uint32_t rgb = (uint32_t{style.color.r} << 16) |
                                     (uint32_t{style.color.g} << 8) | style.color.b;
                for (int y = 0; y < ink.height; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                            static_cast<ptrdiff_t>(y) * pitch);
                    const uint8_t* cover =
                        ink.coverage.data() + static_cast<ptrdiff_t>(y) * ink.width;
                    const uint32_t* colour =
                        ink.colour.empty()
                            ? nullptr
                            : ink.colour.data() + static_cast<ptrdiff_t>(y) * ink.width;
                    for (int x = 0; x < ink.width; ++x) {
                        const uint32_t a = (uint32_t{cover[x]} * style.color.a + 127) / 255;
                        row[x] = colour && colour[x] != 0 ? colour_over(colour[x], style.color, a)
                                                          : (a << 24) | rgb;
                    }
                }
                SDL_UnlockTexture(c.texture);
                c.w = ink.width;
                c.h = ink.height;
                c.above = ink.above;
                c.below = ink.below;
                c.line_w = ink.line_width;
                c.lacking = ink.lacking;
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            } else if (c.texture) {
                SDL_DestroyTexture(c.texture);
                c.texture = nullptr;
            }
        }
        it = texts_.emplace(key, c).first;
    }
    SDL_FRect dst = to_pixels(r);
    dst.y -= static_cast<float>(it->second.above);
    dst.h += static_cast<float>(it->second.above + it->second.below);
    // A line too wide to draw whole shows its start, at the scale the rest would have.
    if (it->second.line_w > it->second.w)
        dst.w *= static_cast<float>(it->second.w) / static_cast<float>(it->second.line_w);
    blit(it->second, dst, alpha);
}

void SdlPainter::canvas(uint64_t key, uint64_t version, const Rect& r,
                        const std::function<void(PixelBuffer&)>& paint, float alpha,
                        size_t max_pixels) {
    const SDL_FRect p = to_pixels(r);
    float k = 1;
    const float area = p.w * p.h;
    if (max_pixels > 0 && area > static_cast<float>(max_pixels))
        k = std::sqrt(static_cast<float>(max_pixels) / area);
    const int w = std::max(1, static_cast<int>(std::lround(p.w * k)));
    const int h = std::max(1, static_cast<int>(std::lround(p.h * k)));
    Canvas& c = canvases_[key];
    if (c.texture && (c.w != w || c.h != h)) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
    }
    if (!c.texture) {
        LastingBlocks lasting;  // painted again only when its version changes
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
    clip_pixels(
        SDL_Rect{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                 static_cast<int>(std::ceil(p.x + p.w)) - static_cast<int>(std::floor(p.x)),
                 static_cast<int>(std::ceil(p.y + p.h)) - static_cast<int>(std::floor(p.y))});
}

void SdlPainter::clip_pixels(SDL_Rect c) {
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
    apply_clip();
}

void SdlPainter::apply_clip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_Rect use =
            clips_.back().w > 0 && clips_.back().h > 0 ? clips_.back() : SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &use);
    }
}

namespace {
// The largest rectangle found in a w × h coverage where every value is 255: the widest run of 255
// of any row, grown up and down over the rows that are 255 all along it.
SDL_Rect solid_rect(const std::vector<uint8_t>& values, int w, int h) {
    const uint8_t* v = values.data();
    auto row = [&](int y) { return v + static_cast<ptrdiff_t>(y) * w; };
    int best_row = -1, left = 0, right = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* r = row(y);
        for (int x = 0; x < w;) {
            if (r[x] != 255) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && r[end] == 255) ++end;
            if (end - x > right - left) {
                best_row = y;
                left = x;
                right = end;
            }
            x = end;
        }
    }
    if (best_row < 0) return SDL_Rect{0, 0, 0, 0};
    auto whole = [&](int y) {
        const uint8_t* r = row(y);
        for (int x = left; x < right; ++x)
            if (r[x] != 255) return false;
        return true;
    };
    int top = best_row, bottom = best_row + 1;
    while (top > 0 && whole(top - 1)) --top;
    while (bottom < h && whole(bottom)) ++bottom;
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Where the centres of `out` pixels fall among `in` source pixels, for bilinear sampling: the
// two source pixels either side (kept inside the picture) and the weight of the second.
struct Taps {
    std::vector<int> first, second;
    std::vector<float> weight;
};
Taps taps(int out, int in) {
    Taps t;
    t.first.resize(static_cast<size_t>(out));
    t.second.resize(static_cast<size_t>(out));
    t.weight.resize(static_cast<size_t>(out));
    for (int i = 0; i < out; ++i) {
        const float f =
            (static_cast<float>(i) + 0.5f) * static_cast<float>(in) / static_cast<float>(out) -
            0.5f;
        const int i0 = static_cast<int>(std::floor(f));
        const auto k = static_cast<size_t>(i);
        t.first[k] = std::clamp(i0, 0, in - 1);
        t.second[k] = std::clamp(i0 + 1, 0, in - 1);
        t.weight[k] = f - static_cast<float>(i0);
    }
    return t;
}
}  // namespace

const SdlPainter::Coverage& SdlPainter::coverage(const std::string& image, int w, int h,
                                                 MaskMode mode) {
    auto key = std::make_tuple(image, w, h, static_cast<int>(mode));
    auto it = coverages_.find(key);
    if (it != coverages_.end()) {
        it->second.used = frame_;
        return it->second;
    }
    Coverage c;
    c.used = frame_;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const std::string file = resolve(image);
    std::string why;
    SDL_Surface* loaded = load_picture(resources_ / file, &why);
    if (!loaded && on_broken_picture) on_broken_picture(file, why);
    SDL_Surface* s =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!s || s->w <= 0 || s->h <= 0) {
        // A mask that cannot be read hides nothing, so what it covers is not lost from view.
        c.values.assign(count, 255);
    } else {
        // Each mask pixel's value, then sampled bilinearly at the centre of each layer pixel.
        std::vector<float> src(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        float* source = src.data();
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x, ++source) {
                const uint32_t p = row[x];
                const float a = static_cast<float>(p >> 24);
                float v = a;
                if (mode == MaskMode::Luminance) {
                    const float lum = 0.299f * static_cast<float>((p >> 16) & 0xFF) +
                                      0.587f * static_cast<float>((p >> 8) & 0xFF) +
                                      0.114f * static_cast<float>(p & 0xFF);
                    v = lum * a / 255.f;
                }
                *source = v;
            }
        }
        const Taps across = taps(w, s->w), down = taps(h, s->h);
        c.values.resize(count);
        uint8_t* out = c.values.data();
        for (int y = 0; y < h; ++y) {
            const auto ky = static_cast<size_t>(y);
            const float* r0 = src.data() + static_cast<ptrdiff_t>(down.first[ky]) * s->w;
            const float* r1 = src.data() + static_cast<ptrdiff_t>(down.second[ky]) * s->w;
            const float ty = down.weight[ky];
            const int* x0 = across.first.data();
            const int* x1 = across.second.data();
            const float* tx = across.weight.data();
            for (int x = 0; x < w; ++x, ++out) {
                const float top = r0[x0[x]] * (1 - tx[x]) + r0[x1[x]] * tx[x];
                const float bottom = r1[x0[x]] * (1 - tx[x]) + r1[x1[x]] * tx[x];
                const float value = top * (1 - ty) + bottom * ty;
                // Rounded in float as the sum falls (lround differs at 0.49999997).
                *out = value <= 0     ? 0
                       : value >= 255 ? 255
                                      : static_cast<uint8_t>(std::floor(value + 0.5f));
            }
        }
    }
    if (s) SDL_FreeSurface(s);
    c.solid = solid_rect(c.values, w, h);
    return coverages_.emplace(key, std::move(c)).first->second;
}

void SdlPainter::push_mask(const std::string& image, const Rect& r, MaskMode mode) {
    MaskLayer m;
    m.target = SDL_GetRenderTarget(renderer_);
    m.offset_x = offset_x_;
    m.offset_y = offset_y_;
    m.clips = clips_;
    m.image = image;
    m.mode = mode;
    m.depth = masks_.size();
    const SDL_FRect p = to_pixels(r);
    const int left = static_cast<int>(std::floor(p.x)), top = static_cast<int>(std::floor(p.y));
    m.full = {left, top, static_cast<int>(std::ceil(p.x + p.w)) - left,
              static_cast<int>(std::ceil(p.y + p.h)) - top};
    int tw = metrics_.pixel_width, th = metrics_.pixel_height;
    if (m.target) SDL_QueryTexture(m.target, nullptr, nullptr, &tw, &th);
    const SDL_Rect bounds{0, 0, tw, th};
    constexpr int kLargestMask = 8192;
    SDL_Rect visible{};
    const bool sane = m.full.w > 0 && m.full.h > 0 && m.full.w <= kLargestMask &&
                      m.full.h <= kLargestMask && SDL_IntersectRect(&m.full, &bounds, &visible);
    if (sane) {
        const Coverage& cover = coverage(image, m.full.w, m.full.h, mode);
        SDL_Rect solid{cover.solid.x + m.full.x, cover.solid.y + m.full.y, cover.solid.w,
                       cover.solid.h};
        SDL_Rect inside{};
        if (cover.solid.w <= 0 || !SDL_IntersectRect(&solid, &visible, &inside)) {
            m.passes.push_back({visible, true});
        } else {
            m.passes.push_back({inside, false});
            // The strips around it: above and below across the whole width, then either side.
            const int vr = visible.x + visible.w, vb = visible.y + visible.h;
            const int ir = inside.x + inside.w, ib = inside.y + inside.h;
            const SDL_Rect strips[] = {{visible.x, visible.y, visible.w, inside.y - visible.y},
                                       {visible.x, ib, visible.w, vb - ib},
                                       {visible.x, inside.y, inside.x - visible.x, inside.h},
                                       {ir, inside.y, vr - ir, inside.h}};
            for (const auto& strip : strips) {
                if (strip.w <= 0 || strip.h <= 0) continue;
                bool shows = false;
                for (int y = strip.y; y < strip.y + strip.h && !shows; ++y) {
                    const uint8_t* row =
                        cover.values.data() +
                        static_cast<size_t>(y - m.full.y) * static_cast<size_t>(m.full.w) +
                        static_cast<size_t>(strip.x - m.full.x);
                    for (int x = 0; x < strip.w && !shows; ++x) shows = row[x] != 0;
                }
                if (shows) m.passes.push_back({strip, true});
            }
        }
    }
    masks_.push_back(std::move(m));
    if (masks_.back().passes.empty()) {
        // Nothing of the group can show: draw it nowhere.
        clips_.push_back(SDL_Rect{0, 0, 0, 0});
        apply_clip();
        return;
    }
    begin_mask_pass(masks_.back());
}

void SdlPainter::begin_mask_pass(MaskLayer& m) {
    const MaskPass& pass = m.passes[m.pass];
    m.layer = nullptr;
    if (!pass.through_layer) {
        clip_pixels(pass.rect);
        return;
    }
    auto key = std::make_tuple(pass.rect.w, pass.rect.h, m.depth);
    auto it = layers_.find(key);
    if (it == layers_.end()) {
        Cached c;
        c.w = pass.rect.w;
        c.h = pass.rect.h;
        LastingBlocks lasting;  // kept from frame to frame
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      c.w, c.h);
        it = layers_.emplace(key, c).first;
    }
    it->second.used = frame_;
    if (!it->second.texture || SDL_SetRenderTarget(renderer_, it->second.texture) != 0) {
        // This part cannot show: draw it nowhere.
        clips_.push_back(SDL_Rect{0, 0, 0, 0});
        apply_clip();
        return;
    }
    m.layer = &it->second;
    offset_x_ = m.offset_x + static_cast<float>(pass.rect.x);
    offset_y_ = m.offset_y + static_cast<float>(pass.rect.y);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
}

namespace {
// The columns of a row that show anything, from first to last; none when last < 0.
struct Shown {
    int first, last;
};

// Lays w pixels of a layer's row through the mask's row `cover`: each pixel's alpha becomes what
// the mask lets through of it.
Shown mask_row(uint32_t* out, const uint8_t* cover, int w) {
    int first = w, last = -1;
    for (int x = 0; x < w; ++x) {
        const uint32_t p = out[x];
        if (p == 0) continue;  // nothing was drawn there: it stays clear
        const uint32_t a = p >> 24;
        const uint32_t shows = cover[x];
        // An opaque pixel keeps its colour: only its alpha becomes the mask's (and under full
        // cover it stays as it is).
        if (a == 255) {
            if (shows != 255) out[x] = (shows << 24) | (p & 0xFFFFFF);
        } else {
            const uint32_t let = (a * shows + 127) / 255;
            if (let == 0) {
                out[x] = 0;
                continue;
            }
            // The layer began transparent black, so what was blended into it carries its alpha in
            // its colour: take it out again before it is blended once more.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
            out[x] = (let << 24) | (straight((p >> 16) & 0xFF) << 16) |
                     (straight((p >> 8) & 0xFF) << 8) | straight(p & 0xFF);
        }
        if ((out[x] >> 24) == 0) continue;
        first = std::min(first, x);
        last = x;
    }
    return Shown{first, last};
}

// The rows that show anything, in runs, each with the columns it spans, gathered row by row.
class RowRuns {
  public:
    explicit RowRuns(std::vector<SDL_Rect>* runs) : runs_(runs) {}
    void add(int y, Shown shown) {
        if (shown.last < 0) {
            end();
            return;
        }
        if (run_.h == 0) {
            run_ = SDL_Rect{shown.first, y, shown.last + 1 - shown.first, 1};
        } else {
            const int left = std::min(run_.x, shown.first);
            const int right = std::max(run_.x + run_.w, shown.last + 1);
            run_ = SDL_Rect{left, run_.y, right - left, run_.h + 1};
        }
    }
    void end() {
        if (run_.h > 0) runs_->push_back(run_);
        run_ = SDL_Rect{0, 0, 0, 0};
    }

  private:
    std::vector<SDL_Rect>* runs_;
    SDL_Rect run_{0, 0, 0, 0};
};

// Each run split where columns that show nothing part what shows (the gap between a wheel's two
// columns of values): what lies under those is left as it is, so it need not be blended.
void split_by_clear_columns(const std::vector<uint32_t>& pixels, int w,
                            std::vector<SDL_Rect>* runs) {
    // Narrower gaps are blended over rather than cut out: each piece has its cost.
    constexpr int kGap = 16;
    std::vector<SDL_Rect> out;
    std::vector<uint32_t> shows(static_cast<size_t>(w));
    for (const SDL_Rect& r : *runs) {
        std::fill(shows.begin() + r.x, shows.begin() + r.x + r.w, 0u);
        for (int y = r.y; y < r.y + r.h; ++y) {
            const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = r.x; x < r.x + r.w; ++x) shows[static_cast<size_t>(x)] |= row[x] >> 24;
        }
        int x = r.x;
        const int right = r.x + r.w;
        while (x < right) {
            while (x < right && shows[static_cast<size_t>(x)] == 0) ++x;
            if (x >= right) break;
            const int start = x;
            int end = x, clear = 0;
            for (; x < right && clear < kGap; ++x) {
                if (shows[static_cast<size_t>(x)] != 0) {
                    end = x + 1;
                    clear = 0;
                } else {
                    ++clear;
                }
            }
            out.push_back(SDL_Rect{start, r.y, end - start, r.h});
            x = end;
        }
    }
    runs->swap(out);
}
}  // namespace

SdlPainter::Cached& SdlPainter::mask_result(int w, int h, size_t depth) {
    auto key = std::make_tuple(w, h, depth);
    auto it = results_.find(key);
    if (it == results_.end()) {
        Cached c;
        c.w = w;
        c.h = h;
        LastingBlocks lasting;  // kept from frame to frame
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, w, h);
        if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        it = results_.emplace(key, c).first;
    }
    it->second.used = frame_;
    return it->second;
}

SdlPainter::Cached* SdlPainter::masked_layer(const MaskLayer& m, const SDL_Rect& rect) {
    const int w = rect.w, h = rect.h;
    auto& pixels = mask_pixels_;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           pixels.data(), w * 4) == 0;
    Cached& result = mask_result(w, h, m.depth);
    mask_runs_.clear();
    if (!read || !result.texture) return nullptr;
    const auto& cover = coverage(m.image, m.full.w, m.full.h, m.mode).values;
    const int dx = rect.x - m.full.x, dy = rect.y - m.full.y;
    // Only the runs of rows that show anything are handed to the texture and blended (a wheel's
    // strip is mostly clear between its lines and beside its columns).
    RowRuns runs(&mask_runs_);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = cover.data() +
                             static_cast<size_t>(y + dy) * static_cast<size_t>(m.full.w) +
                             static_cast<size_t>(dx);
        uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        runs.add(y, mask_row(out, row, w));
    }
    runs.end();
    split_by_clear_columns(mask_pixels_, w, &mask_runs_);
    bool updated = true;
    for (const SDL_Rect& r : mask_runs_)
        updated = updated && SDL_UpdateTexture(
                                 result.texture, &r,
                                 pixels.data() + static_cast<size_t>(r.y) * static_cast<size_t>(w) +
                                     static_cast<size_t>(r.x),
                                 w * 4) == 0;
    return updated ? &result : nullptr;
}

void SdlPainter::end_mask_pass(MaskLayer& m) {
    const SDL_Rect rect = m.passes[m.pass].rect;
    Cached* result = nullptr;
    if (m.layer) {
        result = masked_layer(m, rect);
        SDL_SetRenderTarget(renderer_, m.target);
        m.layer = nullptr;
    }
    offset_x_ = m.offset_x;
    offset_y_ = m.offset_y;
    clips_ = m.clips;
    apply_clip();
    if (result)
        for (const SDL_Rect& r : mask_runs_) {
            const SDL_Rect to{rect.x + r.x, rect.y + r.y, r.w, r.h};
            SDL_RenderCopy(renderer_, result->texture, &r, &to);
        }
}

bool SdlPainter::next_mask_pass() {
    if (masks_.empty()) return false;
    MaskLayer& m = masks_.back();
    if (m.pass >= m.passes.size()) return false;
    end_mask_pass(m);
    if (++m.pass >= m.passes.size()) return false;
    begin_mask_pass(m);
    return true;
}

void SdlPainter::pop_mask() {
    if (masks_.empty()) return;
    MaskLayer& m = masks_.back();
    // A caller that drew the group once ends its part here; the parts it did not draw stay empty.
    if (m.pass < m.passes.size()) end_mask_pass(m);
    offset_x_ = m.offset_x;
    offset_y_ = m.offset_y;
    clips_ = std::move(m.clips);
    masks_.pop_back();
    apply_clip();
}

}  // namespace platform
