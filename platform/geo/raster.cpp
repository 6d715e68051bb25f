/*
 * Fills shapes with smooth edges into a pixel buffer. Edges, strokes and discs add signed coverage
 * changes to a shared grid, and nothing reaches the pixels until composite sums each row, blends
 * one colour and empties the grid for the next shape. Every edge is cut to the buffer's rows, then
 * to its columns, then spread over the pixels it crosses. Touched rows and columns are tracked so
 * that a small shape costs little on a large buffer. A fill needs its outline closed, since an
 * open one leaves the row sum running on.
 */
#include "platform/geo/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform::geo {

// Each row has two spare columns, because an edge lying on the right border writes at width and
// width + 1. The row and column ranges start inverted, which means nothing is touched yet.
Rasterizer::Rasterizer(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cover_(static_cast<size_t>(width_ + 2) * static_cast<size_t>(height_), 0.f),
      min_row_(height_),
      max_row_(-1),
      row_from_(static_cast<size_t>(height_), width_ + 2),
      row_to_(static_cast<size_t>(height_), 0) {}

void Rasterizer::edge(double x0, double y0, double x1, double y1) {
    // A NaN would slip through the comparisons below and end up as an array index.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Parts above or below can be dropped outright, and so can level edges, because coverage only
    // runs sideways along a row.
    const double top = 0, bottom = height_;
    // Only the rows of the buffer matter: cut the edge to them.
    if ((y0 <= top && y1 <= top) || (y0 >= bottom && y1 >= bottom) || y0 == y1) return;
    auto x_at = [&](double y) { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); };
    double ax = x0, ay = y0, bx = x1, by = y1;
    // The cut points come from the original ends, not from ends already cut, so both cuts lie on
    // the same line.
    if (ay < top) ax = x_at(top), ay = top;
    if (by < top) bx = x_at(top), by = top;
    if (ay > bottom) ax = x_at(bottom), ay = bottom;
    if (by > bottom) bx = x_at(bottom), by = bottom;
    clipped_edge(ax, ay, bx, by);
}

// Splits the edge where it leaves the columns of the buffer: what lies left of them counts as a
// vertical edge at the left border (it covers every pixel to its right), what lies right of them
// as one at the right border, outside the pixels.
void Rasterizer::clipped_edge(double x0, double y0, double x1, double y1) {
    const double left = 0, right = width_;
    // Holds the fractions along the edge where pieces begin and end: 0, up to two border
    // crossings, then 1.
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    if (x0 != x1) {
        for (double border : {left, right}) {
            const double t = (border - x0) / (x1 - x0);
            // With a width of 20, an edge from x -10 to 30 is cut at 0.25 and 0.75, giving a piece
            // on the left border, a slanted one and a piece on the right border.
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    // An edge running from right to left meets the right border first, so its cuts come out in
    // falling order.
    if (n == 4 && cuts[1] > cuts[2]) std::swap(cuts[1], cuts[2]);
    for (int i = 0; i + 1 < n; ++i) {
        const double ta = cuts[i], tb = cuts[i + 1];
        if (tb <= ta) continue;
        // Clamping flattens the outside pieces onto a border and also absorbs rounding at the
        // cuts.
        const double ax = std::clamp(x0 + (x1 - x0) * ta, left, right);
        const double bx = std::clamp(x0 + (x1 - x0) * tb, left, right);
        accumulate(ax, y0 + (y1 - y0) * ta, bx, y0 + (y1 - y0) * tb);
    }
}

// The signed area of the edge's trapezoid to its right, spread over the pixels it crosses; a
// running sum along each row then gives every pixel's coverage.
void Rasterizer::accumulate(double x0d, double y0d, double x1d, double y1d) {
    if (y0d == y1d) return;
    // The sign records whether the edge ran down or up; opposite sides of a shape cancel through
    // it.
    float dir = 1;
    if (y0d > y1d) {
        std::swap(x0d, x1d);
        std::swap(y0d, y1d);
        dir = -1;
    }
    const float px0 = static_cast<float>(x0d), py0 = static_cast<float>(y0d);
    const float px1 = static_cast<float>(x1d), py1 = static_cast<float>(y1d);
    const float dxdy = (px1 - px0) / (py1 - py0);
    float x = px0;
    const int row_from = std::max(0, static_cast<int>(std::floor(py0)));
    const int row_to = std::min(height_, static_cast<int>(std::ceil(py1)));
    const size_t stride = static_cast<size_t>(width_) + 2;
    const float max_x = static_cast<float>(width_);
    min_row_ = std::min(min_row_, row_from);
    // The last row is inclusive here, while row_to is one past the end.
    max_row_ = std::max(max_row_, row_to - 1);
    for (int y = row_from; y < row_to; ++y) {
        float* line = &cover_[static_cast<size_t>(y) * stride];
        const float fy = static_cast<float>(y);
        const float dy = std::min(fy + 1, py1) - std::max(fy, py0);
        // Heights that differ as doubles can be equal as floats. The slope is then not finite, and
        // leaving here keeps it out of x.
        if (dy <= 0) continue;
        // Rounding in the slope could step past a border; the clamp keeps the indexes below inside
        // the row.
        const float xnext = std::clamp(x + dxdy * dy, 0.f, max_x);
        const float d = dy * dir;
        const float xa = std::min(x, xnext), xb = std::max(x, xnext);
        const float xa_floor = std::floor(xa);
        const int xai = static_cast<int>(xa_floor);
        const float xb_ceil = std::ceil(xb);
        const int xbi = static_cast<int>(xb_ceil);
        int& from = row_from_[static_cast<size_t>(y)];
        int& to = row_to_[static_cast<size_t>(y)];
        from = std::min(from, xai);
        // One past the last write: on a whole column floor and ceil meet, and the second write
        // lands at xbi + 1.
        to = std::max(to, std::min(width_ + 2, xbi + 2));
        // The strip stays within one pixel column. A full-height edge at x 2.25 adds 0.75 to
        // column 2 and 0.25 to column 3, so the sums read 0.75, then 1.
        if (xbi <= xai + 1) {
            const float xmf = 0.5f * (x + xnext) - xa_floor;
            line[xai] += d - d * xmf;
            line[xai + 1] += d * xmf;
        } else {
            // The strip crosses several columns: the first and last get triangles, those between
            // get even steps. From x 0.5 to 3.5 over a full row the sums run 0.042, 0.333, 0.667,
            // 0.958, 1.
            const float s = 1.f / (xb - xa);
            const float xaf = xa - xa_floor;
            const float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
            const float xbf = xb - xb_ceil + 1;
            const float am = 0.5f * s * xbf * xbf;
            line[xai] += d * a0;
            if (xbi == xai + 2) {
                line[xai + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - xaf);
                line[xai + 1] += d * (a1 - a0);
                for (int xi = xai + 2; xi < xbi - 1; ++xi) line[xi] += d * s;
                const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
                line[xbi - 1] += d * (1 - a2 - am);
            }
            line[xbi] += d * am;
        }
        x = xnext;
    }
}

void Rasterizer::stroke(double x0, double y0, double x1, double y1, double w) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    // Skips strokes without length, which have no direction; written this way round it refuses NaN
    // as well.
    if (!(len > 1e-9)) return;
    // The quad reaches half the width past both ends, so strokes of a line join without gaps.
    const double ux = dx / len * w / 2, uy = dy / len * w / 2;
    const double ax = x0 - ux, ay = y0 - uy, bx = x1 + ux, by = y1 + uy;
    const double nx = -uy, ny = ux;
    const double q[4][2] = {
        {ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
    // Always the same turning, so overlapping strokes add up and count once.
    const double turn =
        (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[1][1] - q[0][1]) * (q[2][0] - q[0][0]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (turn >= 0)
            edge(q[i][0], q[i][1], q[j][0], q[j][1]);
        else
            edge(q[j][0], q[j][1], q[i][0], q[i][1]);
    }
}

void Rasterizer::disc(double cx, double cy, double r) {
    if (!(r > 0)) return;
    // With 48 sides the outline strays from the circle by about 0.2% of the radius, some 0.02
    // pixels at radius 10.
    constexpr int kSteps = 48;
    double px = cx + r, py = cy;
    for (int i = 1; i <= kSteps; ++i) {
        const double a = 2 * M_PI * i / kSteps;
        const double nx = cx + r * std::cos(a), ny = cy + r * std::sin(a);
        edge(px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

void Rasterizer::composite(PixelBuffer& out, Color color) {
    const size_t stride = static_cast<size_t>(width_) + 2;
    // The target may be smaller than the grid; only the part they share is painted.
    const int w = std::min(width_, out.width);
    const int h = std::min(height_, out.height);
    const float alpha = static_cast<float>(color.a) / 255;
    for (int y = std::max(0, min_row_); y <= max_row_ && y < height_; ++y) {
        float* line = &cover_[static_cast<size_t>(y) * stride];
        int& from = row_from_[static_cast<size_t>(y)];
        int& to = row_to_[static_cast<size_t>(y)];
        if (from >= to) continue;
        if (y < h) {
            uint32_t* row = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
            // Starting at the first touched column loses nothing, as all before it is zero.
            float acc = 0;
            // Past the last touched column the sum stays where it ended.
            const int last = std::min(w, to);
            for (int x = from; x < w; ++x) {
                if (x < last) acc += line[x];
                // Two overlapping shapes of the same turning sum to 2 and count as 1; a hole
                // turning the other way sums to 0 and stays unpainted.
                const float c = std::min(1.f, std::abs(acc)) * alpha;
                // So little coverage moves a channel by about half a level at most. Past the last
                // touched column it cannot grow again, so the row ends.
                if (c <= 0.002f) {
                    if (x >= last) break;
                    continue;
                }
                const uint32_t p = row[x];
                auto mix = [c](uint32_t under, uint8_t over) {
                    return static_cast<uint32_t>(
                        std::lround(static_cast<float>(under) +
                                    (static_cast<float>(over) - static_cast<float>(under)) * c));
                };
                // The result is always opaque, whatever alpha the pixel had.
                row[x] = 0xFF000000u | (mix((p >> 16) & 0xFF, color.r) << 16) |
                         (mix((p >> 8) & 0xFF, color.g) << 8) | mix(p & 0xFF, color.b);
            }
        }
        // Also done for rows below the target, or their coverage would leak into the next shape.
        std::fill(line + from, line + to, 0.f);
        from = width_ + 2;
        to = 0;
    }
    min_row_ = height_;
    max_row_ = -1;
}

// Overwrites the whole buffer without blending: the colour's alpha is ignored, and coverage
// waiting in the grid is left as it is.
void Rasterizer::clear(PixelBuffer& out, Color color) {
    const uint32_t px =
        0xFF000000u | (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
    for (int y = 0; y < out.height; ++y) {
        uint32_t* row = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
        std::fill(row, row + out.width, px);
    }
}

}  // namespace platform::geo
