// The painter calls of a frame's front layers, taken down instead of drawn, so the painter can
// tell which parts of them stay as they were from one frame to the next and draw those into the
// picture it keeps of what lies beneath, drawing only the rest in every frame.
//
// The calls are grouped into units: a call made outside any clip or mask, or all the calls from a
// push_clip or push_mask made outside any to its matching pop. Each unit has a fingerprint of
// everything it asks (the same fingerprint, the same pixels drawn over the same pixels) and the
// device pixels it may paint, found generously: a unit paints nothing outside them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/painter.h"

namespace platform {

class RecordedCalls final : public Painter {
  public:
    // Maps a rectangle of world content units to device pixels, as the painter drawing them does.
    using ToPixels = std::function<SDL_FRect(const Rect&)>;
    explicit RecordedCalls(ToPixels to_pixels) : to_pixels_(std::move(to_pixels)) {}

    struct Unit {
        size_t first = 0, end = 0;  // its calls
        uint64_t fingerprint = 0;
        SDL_Rect bounds{};  // the pixels it may paint; empty when it paints none
    };

    void clear();
    const std::vector<Unit>& units() const { return units_; }
    // Makes the unit's calls on another painter, a masked group drawn once for every part the
    // painter asks for (next_mask_pass).
    void replay(const Unit& unit, Painter& to) const;

    void gradient(const Rect& r, Color top, Color bottom, float alpha) override;
    void image(const std::string& path, const Rect& r, float alpha) override;
    void text_line(const std::string& line, const TextStyle& style, const Rect& r,
                   float alpha) override;
    void canvas(uint64_t key, uint64_t version, const Rect& r,
                const std::function<void(PixelBuffer&)>& paint, float alpha,
                size_t max_pixels) override;
    void push_clip(const Rect& r) override;
    void pop_clip() override;
    void push_mask(const std::string& image, const Rect& r, MaskMode mode) override;
    void pop_mask() override;

  private:
    enum class Kind { Gradient, Image, Text, Canvas, PushClip, PopClip, PushMask, PopMask };
    struct Call {
        Kind kind = Kind::Gradient;
        Rect r;
        float alpha = 1;
        Color top{}, bottom{};
        std::string text;  // the picture's path, the line, the mask's image
        TextStyle style{};
        MaskMode mode = MaskMode::Alpha;
        uint64_t key = 0, version = 0;
        size_t max_pixels = 0;
        std::function<void(PixelBuffer&)> paint;
        size_t match = 0;  // a push_mask's pop_mask
    };
    static Call call(Kind kind, const Rect& r, float alpha);
    // Takes the call down and folds it into the unit it belongs to; `paints` are the pixels it
    // may paint (none for a clip or a mask's own calls).
    void add(Call call, const SDL_Rect& paints);
    // Replays calls [from, to), each mask within them drawn as often as the painter asks.
    void replay_calls(size_t from, size_t to, Painter& painter) const;
    void make(const Call& call, Painter& painter) const;

    ToPixels to_pixels_;
    std::vector<Call> calls_;
    std::vector<Unit> units_;
    // The clips and masks open, each with the pixels it lets anything through (its rectangle
    // within those around it) and, for a mask, its push_mask.
    struct Scope {
        SDL_Rect limit{};
        size_t push = 0;
    };
    std::vector<Scope> scopes_;
};

}  // namespace platform
