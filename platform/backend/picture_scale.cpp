#include "platform/backend/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Weights in 1/16384ths; each output pixel's add up to exactly that.
constexpr int kOne = 1 << 14;

struct Taps {
    std::vector<int> first;   // the first source pixel of each output pixel
    std::vector<int> count;   // how many source pixels it weighs
    std::vector<int> weight;  // `count` weights per output pixel, in order
    int widest = 0;
};

Taps taps_for(int out, int in) {
    Taps t;
    t.first.resize(static_cast<size_t>(out));
    t.count.resize(static_cast<size_t>(out));
    const double scale = static_cast<double>(in) / static_cast<double>(out);
    const double support = std::max(1.0, scale);
    std::vector<double> w;
    for (int i = 0; i < out; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) * scale;
        int lo = static_cast<int>(std::floor(centre - support));
        int hi = static_cast<int>(std::ceil(centre + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, in - 1);
        w.clear();
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double d = std::abs((static_cast<double>(j) + 0.5 - centre) / support);
            const double v = d < 1 ? 1 - d : 0;
            w.push_back(v);
            sum += v;
        }
        // Trim the zero weights at both ends: the same picture then costs fewer taps.
        size_t a = 0, b = w.size();
        while (a < b && w[a] == 0) ++a;
        while (b > a && w[b - 1] == 0) --b;
        if (a == b || sum <= 0) {  // cannot happen with in >= 1, but stays sound
            a = 0;
            b = 1;
            w.assign(1, 1.0);
            sum = 1;
            lo = std::clamp(static_cast<int>(centre), 0, in - 1);
        }
        const auto ii = static_cast<size_t>(i);
        t.first[ii] = lo + static_cast<int>(a);
        t.count[ii] = static_cast<int>(b - a);
        // Rounded weights, the rounding's remainder given to the largest, so they add up to one.
        int total = 0;
        size_t largest = t.weight.size();
        for (size_t k = a; k < b; ++k) {
            const int q = static_cast<int>(std::lround(w[k] / sum * kOne));
            if (largest == t.weight.size() || q > t.weight[largest]) largest = t.weight.size();
            t.weight.push_back(q);
            total += q;
        }
        t.weight[largest] += kOne - total;
        t.widest = std::max(t.widest, t.count[ii]);
    }
    return t;
}

inline uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

}  // namespace

void resample(const ConstPixelRows& from, const PixelRows& to, bool alpha) {
    if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return;
    if (from.width == to.width && from.height == to.height) {
        for (int y = 0; y < to.height; ++y) {
            const uint32_t* s = from.pixels + y * from.pitch;
            uint32_t* d = to.pixels + y * to.pitch;
            if (alpha)
                std::copy(s, s + to.width, d);
            else
                for (int x = 0; x < to.width; ++x) d[x] = s[x] | 0xFF000000u;
        }
        return;
    }
    const Taps down = taps_for(to.height, from.height);
    const Taps across = taps_for(to.width, from.width);
    // The source in premultiplied colour at 16 bits a channel (alpha times 255, each colour times
    // alpha), so a flat picture, faded or not, comes out exactly as it went in; made a row at a
    // time as the rows are weighed, so no copy of the whole picture is held.
    const auto sw = static_cast<size_t>(from.width);
    std::vector<uint16_t> source(sw * 4);
    auto premultiplied_row = [&](int y) {
        const uint32_t* s = from.pixels + y * from.pitch;
        uint16_t* d = source.data();
        for (int x = 0; x < from.width; ++x, d += 4) {
            const uint32_t p = s[x], a = alpha ? p >> 24 : 255;
            d[0] = static_cast<uint16_t>(a * 255);
            d[1] = static_cast<uint16_t>(channel(p, 16) * a);
            d[2] = static_cast<uint16_t>(channel(p, 8) * a);
            d[3] = static_cast<uint16_t>(channel(p, 0) * a);
        }
        return source.data();
    };
    // One output row's columns weighed down, four channels each.
    std::vector<int32_t> column(sw * 4);
    size_t wy = 0;
    for (int y = 0; y < to.height; ++y) {
        const auto yy = static_cast<size_t>(y);
        const int first = down.first[yy], count = down.count[yy];
        std::fill(column.begin(), column.end(), 0);
        for (int k = 0; k < count; ++k) {
            const int32_t w = down.weight[wy + static_cast<size_t>(k)];
            const uint16_t* row = premultiplied_row(first + k);
            int32_t* c = column.data();
            for (size_t i = 0; i < sw * 4; ++i) c[i] += static_cast<int32_t>(row[i]) * w;
        }
        wy += static_cast<size_t>(count);
        // Back to whole 16-bit values, so the pass along the row stays within 32 bits.
        for (auto& v : column) v = (v + kOne / 2) >> 14;
        uint32_t* out = to.pixels + y * to.pitch;
        size_t wx = 0;
        for (int x = 0; x < to.width; ++x) {
            const auto xx = static_cast<size_t>(x);
            const int from_x = across.first[xx], n = across.count[xx];
            int32_t sum[4] = {0, 0, 0, 0};
            const int32_t* c = column.data() + static_cast<size_t>(from_x) * 4;
            for (int k = 0; k < n; ++k, c += 4) {
                const int32_t w = across.weight[wx + static_cast<size_t>(k)];
                sum[0] += c[0] * w;
                sum[1] += c[1] * w;
                sum[2] += c[2] * w;
                sum[3] += c[3] * w;
            }
            wx += static_cast<size_t>(n);
            auto whole = [](int32_t v) {
                return static_cast<uint32_t>(std::clamp((v + kOne / 2) >> 14, 0, 65025));
            };
            const uint32_t a16 = whole(sum[0]);
            const uint32_t a = alpha ? (a16 + 127) / 255 : 0xFF;
            auto straight = [a16](uint32_t v) {
                return a16 == 0 ? 0u : std::min<uint32_t>(255, (v * 255 + a16 / 2) / a16);
            };
            const uint32_t r = straight(whole(sum[1])), g = straight(whole(sum[2])),
                           b = straight(whole(sum[3]));
            out[x] = (a == 0 ? 0u : (a << 24) | (r << 16) | (g << 8) | b);
        }
    }
}

}  // namespace platform
