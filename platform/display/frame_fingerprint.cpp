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
    // Whether any painter call was folded in.
    bool drew() const { return words_ > 0; }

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

    // One word folded in.
    void add(uint64_t v) {
        ++words_;
        // splitmix64's finaliser over each word, chained: every bit of every word counts.
        uint64_t z = hash_ ^ (v + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        hash_ = z ^ (z >> 31);
    }

  private:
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
    uint64_t words_ = 0;
};

}  // namespace

uint64_t frame_fingerprint(const Node& root) {
    // As the frame is drawn: the root with its own position, scale and alpha.
    return fingerprint_of(root,
                          Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha))
        .value;
}

Fingerprint fingerprint_of(const Node& node, const Transform& world) {
    FingerprintPainter painter;
    node.draw(painter, world);
    // Whatever draws nothing draws the same: nothing.
    return painter.drew() ? Fingerprint{painter.value(), true} : Fingerprint{};
}

uint64_t fold_fingerprints(const std::vector<Fingerprint>& parts, size_t count) {
    FingerprintPainter painter;
    for (size_t i = 0; i < count && i < parts.size(); ++i) painter.add(parts[i].value);
    return painter.value();
}

}  // namespace platform
