/*
 * Takes painter calls down into one flat list and makes them again later on another painter. Each
 * painter method builds a Call and hands it to add(), which appends it, folds its arguments into
 * the current unit's fingerprint and widens that unit's bounds. A stack of open clips and masks
 * decides where a unit ends and how far its bounds may reach. Units hold indices into the list, so
 * they can be replayed repeatedly, but only until clear().
 */
#include "platform/backend/recorded_calls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}
// Hashes the bit pattern, so nothing is rounded away, and 0 and -0 count as different.
uint64_t mix(uint64_t h, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(h, uint64_t{bits});
}
uint64_t mix(uint64_t h, const std::string& s) {
    // The length goes in first, so that where the string ends counts too.
    h = mix(h, uint64_t{s.size()});
    for (char c : s) h = mix(h, uint64_t{static_cast<unsigned char>(c)});
    return h;
}
uint64_t mix(uint64_t h, Color c) {
    return mix(h, (uint64_t{c.r} << 24) | (uint64_t{c.g} << 16) | (uint64_t{c.b} << 8) | c.a);
}
uint64_t mix(uint64_t h, const Rect& r) {
    return mix(mix(mix(mix(h, r.x), r.y), r.w), r.h);
}

// The pixels p touches, `margin` more on every side.
SDL_Rect around(const SDL_FRect& p, int margin) {
    // Edges round outwards: x 10.4 and width 5.2 with margin 1 give left 9 and width 16 + 1 - 9 =
    // 8.
    const int left = static_cast<int>(std::floor(p.x)) - margin;
    const int top = static_cast<int>(std::floor(p.y)) - margin;
    return SDL_Rect{left, top, static_cast<int>(std::ceil(p.x + p.w)) + margin - left,
                    static_cast<int>(std::ceil(p.y + p.h)) + margin - top};
}

bool empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    // An empty rectangle adds nothing, wherever it lies, so a unit's bounds, empty at first,
    // become the first painted rectangle as it is.
    if (empty(a)) return b;
    if (empty(b)) return a;
    SDL_Rect out{};
    SDL_UnionRect(&a, &b, &out);
    return out;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (empty(a) || empty(b) || !SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}
}  // namespace

RecordedCalls::Call RecordedCalls::call(Kind kind, const Rect& r, float alpha) {
    Call c;
    c.kind = kind;
    c.r = r;
    c.alpha = alpha;
    return c;
}

void RecordedCalls::clear() {
    // All three go together: a scope left over would make the next add() look for its unit in an
    // empty list.
    calls_.clear();
    units_.clear();
    scopes_.clear();
}

void RecordedCalls::add(Call call, const SDL_Rect& paints) {
    const bool opens = call.kind == Kind::PushClip || call.kind == Kind::PushMask;
    const bool closes = call.kind == Kind::PopClip || call.kind == Kind::PopMask;
    if (closes && scopes_.empty()) return;  // a pop without its push asks nothing
    // With nothing open, the call starts a unit: a gradient, then push_clip, image and pop_clip
    // give units [0, 1) and [1, 4). A push that is never popped keeps all later calls in its unit.
    if (scopes_.empty()) units_.push_back(Unit{calls_.size(), calls_.size(), 0, SDL_Rect{}});
    Unit& unit = units_.back();
    // These fields are folded in whatever the kind, unused ones at their defaults. The paint
    // function is not among them, so a canvas that paints something else needs another key or
    // version to change the fingerprint.
    uint64_t h = mix(unit.fingerprint, uint64_t{static_cast<uint32_t>(call.kind)});
    h = mix(mix(h, call.r), call.alpha);
    h = mix(mix(h, call.top), call.bottom);
    h = mix(h, call.text);
    h = mix(mix(mix(h, call.style.size), call.style.color),
            uint64_t{static_cast<uint32_t>(call.style.font)} << 8 |
                static_cast<uint32_t>(call.style.align));
    h = mix(mix(mix(h, call.key), call.version), uint64_t{call.max_pixels});
    unit.fingerprint = mix(h, uint64_t{static_cast<uint32_t>(call.mode)});
    if (!scopes_.empty())
        unit.bounds = unite(unit.bounds, intersect(paints, scopes_.back().limit));
    else
        unit.bounds = unite(unit.bounds, paints);
    if (opens) {
        const SDL_Rect limit = around(to_pixels_(call.r), 1);
        // calls_.size() is the index this push takes when it is appended below; its pop finds it
        // by that.
        scopes_.push_back(
            Scope{scopes_.empty() ? limit : intersect(limit, scopes_.back().limit), calls_.size()});
    }
    if (closes) {
        if (call.kind == Kind::PopMask) calls_[scopes_.back().push].match = calls_.size();
        scopes_.pop_back();
    }
    calls_.push_back(std::move(call));
    unit.end = calls_.size();
}

void RecordedCalls::gradient(const Rect& r, Color top, Color bottom, float alpha) {
    Call c = call(Kind::Gradient, r, alpha);
    c.top = top;
    c.bottom = bottom;
    add(std::move(c), around(to_pixels_(r), 1));
}

void RecordedCalls::image(const std::string& path, const Rect& r, float alpha) {
    Call c = call(Kind::Image, r, alpha);
    c.text = path;
    add(std::move(c), around(to_pixels_(r), 1));
}

void RecordedCalls::text_line(const std::string& line, const TextStyle& style, const Rect& r,
                              float alpha) {
    Call c = call(Kind::Text, r, alpha);
    c.text = line;
    c.style = style;
    // A line's ink may reach above and below its box: as far again as the box is high.
    const SDL_FRect p = to_pixels_(r);
    // A box 20 pixels high gets a margin of 22 on every side.
    add(std::move(c), around(p, static_cast<int>(std::ceil(p.h)) + 2));
}

void RecordedCalls::canvas(uint64_t key, uint64_t version, const Rect& r,
                           const std::function<void(PixelBuffer&)>& paint, float alpha,
                           size_t max_pixels) {
    Call c = call(Kind::Canvas, r, alpha);
    c.key = key;
    c.version = version;
    c.max_pixels = max_pixels;
    c.paint = paint;
    add(std::move(c), around(to_pixels_(r), 1));
}

void RecordedCalls::push_clip(const Rect& r) {
    add(call(Kind::PushClip, r, 1), SDL_Rect{});
}

void RecordedCalls::pop_clip() {
    add(call(Kind::PopClip, Rect{}, 1), SDL_Rect{});
}

void RecordedCalls::push_mask(const std::string& image, const Rect& r, MaskMode mode) {
    Call c = call(Kind::PushMask, r, 1);
    c.text = image;
    c.mode = mode;
    add(std::move(c), SDL_Rect{});
}

void RecordedCalls::pop_mask() {
    add(call(Kind::PopMask, Rect{}, 1), SDL_Rect{});
}

void RecordedCalls::replay(const Unit& unit, Painter& to) const {
    replay_calls(unit.first, unit.end, to);
}

void RecordedCalls::replay_calls(size_t from, size_t to, Painter& painter) const {
    for (size_t i = from; i < to; ++i) {
        const Call& c = calls_[i];
        // match is 0 until the pop is recorded, so a mask never closed, or closed outside this
        // range, is caught here and its calls are made one by one, in a single pass.
        if (c.kind != Kind::PushMask || c.match <= i || c.match >= to) {
            make(c, painter);
            continue;
        }
        // A masked group, drawn again for every part the painter takes it in.
        painter.push_mask(c.text, c.r, c.mode);
        // The body runs at least once, even when the painter asks for no further part. Masks
        // nested inside recurse, so an inner group is repeated within each pass of the outer one.
        do {
            replay_calls(i + 1, c.match, painter);
        } while (painter.next_mask_pass());
        painter.pop_mask();
        // The loop's ++i then steps past the pop, which has already been made.
        i = c.match;
    }
}

void RecordedCalls::make(const Call& c, Painter& painter) const {
    switch (c.kind) {
        case Kind::Gradient:
            painter.gradient(c.r, c.top, c.bottom, c.alpha);
            break;
        case Kind::Image:
            painter.image(c.text, c.r, c.alpha);
            break;
        case Kind::Text:
            painter.text_line(c.text, c.style, c.r, c.alpha);
            break;
        case Kind::Canvas:
            painter.canvas(c.key, c.version, c.r, c.paint, c.alpha, c.max_pixels);
            break;
        case Kind::PushClip:
            painter.push_clip(c.r);
            break;
        case Kind::PopClip:
            painter.pop_clip();
            break;
        case Kind::PushMask:
            painter.push_mask(c.text, c.r, c.mode);
            break;
        case Kind::PopMask:
            painter.pop_mask();
            break;
    }
}

}  // namespace platform
