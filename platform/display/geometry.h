// Points, rectangles, colours and the scale-and-translate transforms of the display tree, all in
// content units.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
    bool contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
    bool empty() const { return w <= 0 || h <= 0; }
    Rect intersect(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    }
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        float l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
};

// Maps local coordinates to world (content) coordinates: world = local * scale + offset.
struct Transform {
    float sx = 1, sy = 1, tx = 0, ty = 0, alpha = 1;
    float map_x(float x) const { return x * sx + tx; }
    float map_y(float y) const { return y * sy + ty; }
    Rect map(const Rect& r) const {
        float x0 = map_x(r.x), x1 = map_x(r.right());
        float y0 = map_y(r.y), y1 = map_y(r.bottom());
        return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    }
    // This transform followed by a translation and a scale of a child.
    Transform child(float x, float y, float scale_x, float scale_y, float child_alpha) const {
        return {sx * scale_x, sy * scale_y, map_x(x), map_y(y), alpha * child_alpha};
    }
};

}  // namespace platform
