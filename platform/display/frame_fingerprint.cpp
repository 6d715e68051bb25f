#include "platform/display/frame_fingerprint.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace platform {

namespace {

// Which painter call a run of words belongs to.
enum class Call : uint64_t {
    Gradient = 1,
    Image,
    TextLine,
    Canvas,
    PushClip,
    PopClip,
    PushMask,
    PopMask
};

// A painter that draws nothing and folds each call and its arguments into one number.
class FingerprintPainter final : public Painter {
  public:
    uint64_t value() const { return hash_; }

    void gradient(const Rect& r, Color top, Color bottom, float alpha) override {
        add(Call::Gradient);
        add(r);
        add(top);
        add(bottom);
        add(alpha);
    }
    void image(const std::string& path, const Rect& r, float alpha) override {
        add(Call::Image);
        add(path);
        add(r);
        add(alpha);
    }
    void text_line(const std::string& line, const TextStyle& style, const Rect& r,
                   float alpha) override {
        add(Call::TextLine);
        add(line);
        add(static_cast<uint64_t>(style.font));
        add(style.size);
        add(style.color);
        add(static_cast<uint64_t>(style.align));
        add(r);
        add(alpha);
    }
    void canvas(uint64_t key, uint64_t version, const Rect& r,
                const std::function<void(PixelBuffer&)>&, float alpha, size_t max_pixels) override {
        // The node paints its pixels again only for another version: the version stands for them.
        add(Call::Canvas);
        add(key);
        add(version);
        add(r);
        add(alpha);
        add(static_cast<uint64_t>(max_pixels));
    }
    void push_clip(const Rect& r) override {
        add(Call::PushClip);
        add(r);
    }
    void pop_clip() override { add(Call::PopClip); }
    void push_mask(const std::string& image, const Rect& r, MaskMode mode) override {
        add(Call::PushMask);
        add(image);
        add(r);
        add(static_cast<uint64_t>(mode));
    }
    void pop_mask() override { add(Call::PopMask); }

  private:
    void add(uint64_t v) {
        // splitmix64's finaliser over each word, chained: every bit of every word counts.
        uint64_t z = hash_ ^ (v + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        hash_ = z ^ (z >> 31);
    }
    void add(Call c) { add(static_cast<uint64_t>(c)); }
    void add(float f) {
        // The float's bits (std::bit_cast, which the web build's C++ library lacks).
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(static_cast<uint64_t>(bits));
    }
    void add(const Rect& r) {
        add(r.x);
        add(r.y);
        add(r.w);
        add(r.h);
    }
    void add(Color c) {
        add(static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 |
            static_cast<uint64_t>(c.b) << 16 | static_cast<uint64_t>(c.a) << 24);
    }
    void add(std::string_view s) {
        add(static_cast<uint64_t>(s.size()));
        add(static_cast<uint64_t>(std::hash<std::string_view>{}(s)));
    }

    uint64_t hash_ = 0x6a09e667f3bcc908ULL;
};

}  // namespace

uint64_t frame_fingerprint(const Node& root) {
    FingerprintPainter painter;
    // As the frame is drawn: the root with its own position, scale and alpha.
    root.draw(painter, Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha));
    return painter.value();
}

}  // namespace platform
