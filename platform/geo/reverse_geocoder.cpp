#include "platform/geo/reverse_geocoder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace platform::geo {

namespace {

constexpr double kKmPerDegreeLat = 110.574;
constexpr double kKmPerDegreeLon = 111.320;  // at the equator
constexpr int kMaxCells = 1 << 20;

// Even-odd crossings of a ray towards growing longitude; a point on an edge shared by two
// provinces falls to exactly one of them, as both see the same edge.
bool inside_ring(const Ring& ring, double lon, double lat) {
    if (!ring.box.contains(lon, lat)) return false;
    bool in = false;
    const auto& p = ring.points;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].lat > lat) != (p[j].lat > lat)) {
            const double x =
                p[j].lon + (lat - p[j].lat) * (p[i].lon - p[j].lon) / (p[i].lat - p[j].lat);
            if (lon < x) in = !in;
        }
    }
    return in;
}

// Squared distance in km² from (lon, lat) to the segment a-b, on a plane tangent at the point.
double distance2_km(double lon, double lat, const Point& a, const Point& b) {
    const double kx = kKmPerDegreeLon * std::cos(lat * M_PI / 180), ky = kKmPerDegreeLat;
    const double ax = (a.lon - lon) * kx, ay = (a.lat - lat) * ky;
    const double bx = (b.lon - lon) * kx, by = (b.lat - lat) * ky;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? -(ax * dx + ay * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = ax + t * dx, py = ay + t * dy;
    return px * px + py * py;
}

}  // namespace

ReverseGeocoder::ReverseGeocoder(ProvinceSet provinces, Territory territory, std::string country,
                                 std::string country_code)
    : ReverseGeocoder(std::move(provinces), std::move(country), std::move(country_code)) {
    territory_.emplace(std::move(territory));
}

ReverseGeocoder::ReverseGeocoder(ProvinceSet provinces, std::string country,
                                 std::string country_code)
    : set_(std::move(provinces)),
      country_(std::move(country)),
      country_code_(std::move(country_code)) {
    const GeoBox& b = set_.box;
    if (b.empty()) return;
    // Cells of a quarter degree, coarser when the data spans much of the globe.
    for (;;) {
        columns_ = static_cast<int>(std::floor((b.max_lon - b.min_lon) / cell_deg_)) + 1;
        rows_ = static_cast<int>(std::floor((b.max_lat - b.min_lat) / cell_deg_)) + 1;
        if (static_cast<int64_t>(columns_) * rows_ <= kMaxCells) break;
        cell_deg_ *= 2;
    }
    auto col = [&](double lon) {
        return std::clamp(static_cast<int>((lon - b.min_lon) / cell_deg_), 0, columns_ - 1);
    };
    auto row = [&](double lat) {
        return std::clamp(static_cast<int>((lat - b.min_lat) / cell_deg_), 0, rows_ - 1);
    };
    // The cells each province's box covers. Boxes grow by the outline tolerance, so the cell of
    // a point just off the coast lists the provinces it may belong to.
    struct Span {
        int r0, r1, c0, c1;
        size_t cells() const {
            return static_cast<size_t>(r1 - r0 + 1) * static_cast<size_t>(c1 - c0 + 1);
        }
    };
    const size_t n = set_.provinces.size();
    std::vector<Span> spans(n);
    const double pad_lat = kOutlineToleranceKm / kKmPerDegreeLat;
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const GeoBox& pb = set_.provinces[i].box;
        const double widest = std::max(std::abs(pb.min_lat), std::abs(pb.max_lat)) + pad_lat;
        const double pad_lon =
            kOutlineToleranceKm /
            (kKmPerDegreeLon * std::max(0.01, std::cos(std::min(89.0, widest) * M_PI / 180)));
        spans[i] = {row(pb.min_lat - pad_lat), row(pb.max_lat + pad_lat), col(pb.min_lon - pad_lon),
                    col(pb.max_lon + pad_lon)};
        total += spans[i].cells();
    }
    // Past the bound, the provinces covering the most cells leave the grid, widest first.
    std::vector<bool> in_grid(n, true);
    if (total > kMaxCellEntries) {
        std::vector<int> widest_first(n);
        std::iota(widest_first.begin(), widest_first.end(), 0);
        std::stable_sort(widest_first.begin(), widest_first.end(), [&](int x, int y) {
            return spans[static_cast<size_t>(x)].cells() > spans[static_cast<size_t>(y)].cells();
        });
        for (int i : widest_first) {
            if (total <= kMaxCellEntries) break;
            in_grid[static_cast<size_t>(i)] = false;
            total -= spans[static_cast<size_t>(i)].cells();
        }
    }
    // Counted first, then filled in province order, so each cell lists its provinces in order.
    const auto cell_count = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    starts_.assign(cell_count + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!in_grid[i]) continue;
        for (int r = spans[i].r0; r <= spans[i].r1; ++r)
            for (int c = spans[i].c0; c <= spans[i].c1; ++c)
                ++starts_[static_cast<size_t>(r) * static_cast<size_t>(columns_) +
                          static_cast<size_t>(c) + 1];
    }
    for (size_t k = 0; k < cell_count; ++k) starts_[k + 1] += starts_[k];
    entries_.resize(total);
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (!in_grid[i]) {
            outside_grid_.push_back(static_cast<int>(i));
            continue;
        }
        for (int r = spans[i].r0; r <= spans[i].r1; ++r)
            for (int c = spans[i].c0; c <= spans[i].c1; ++c)
                entries_[next[static_cast<size_t>(r) * static_cast<size_t>(columns_) +
                              static_cast<size_t>(c)]++] = static_cast<int>(i);
    }
}

std::span<const int> ReverseGeocoder::candidates(double lon, double lat,
                                                 std::vector<int>& merged) const {
    const GeoBox& b = set_.box;
    const double pad = 0.1;  // covers the outline tolerance around the whole box
    if (starts_.empty() || lon < b.min_lon - pad || lon > b.max_lon + pad ||
        lat < b.min_lat - pad || lat > b.max_lat + pad)
        return {};
    const int c = std::clamp(static_cast<int>((lon - b.min_lon) / cell_deg_), 0, columns_ - 1);
    const int r = std::clamp(static_cast<int>((lat - b.min_lat) / cell_deg_), 0, rows_ - 1);
    const size_t k =
        static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
    const std::span<const int> cell(entries_.data() + starts_[k], starts_[k + 1] - starts_[k]);
    if (outside_grid_.empty()) return cell;
    merged.clear();
    merged.reserve(cell.size() + outside_grid_.size());
    std::merge(cell.begin(), cell.end(), outside_grid_.begin(), outside_grid_.end(),
               std::back_inserter(merged));
    return merged;
}

bool ReverseGeocoder::contains(const Province& p, double lon, double lat) const {
    if (!p.box.contains(lon, lat)) return false;
    for (const auto& poly : p.polygons) {
        if (!poly.box.contains(lon, lat)) continue;
        bool in = false;
        for (const auto& ring : poly.rings)
            if (inside_ring(ring, lon, lat)) in = !in;
        if (in) return true;
    }
    return false;
}

int ReverseGeocoder::nearest(double lon, double lat, double max_km, bool holes) const {
    if (starts_.empty()) return -1;
    const double kx = kKmPerDegreeLon * std::cos(lat * M_PI / 180), ky = kKmPerDegreeLat;
    double best = max_km * max_km;
    int found = -1;
    std::vector<bool> seen(set_.provinces.size(), false);
    // Squared km from the position to a box, 0 inside it.
    auto box_distance2 = [&](const GeoBox& b) {
        const double dx = std::max({0.0, b.min_lon - lon, lon - b.max_lon}) * kx;
        const double dy = std::max({0.0, b.min_lat - lat, lat - b.max_lat}) * ky;
        return dx * dx + dy * dy;
    };
    auto measure = [&](int i) {
        if (seen[static_cast<size_t>(i)]) return;
        seen[static_cast<size_t>(i)] = true;
        const Province& p = set_.provinces[static_cast<size_t>(i)];
        if (box_distance2(p.box) >= best) return;
        for (const auto& poly : p.polygons) {
            if (box_distance2(poly.box) >= best) continue;
            for (size_t r = 0; r < (holes ? poly.rings.size() : 1); ++r) {
                const Ring& ring = poly.rings[r];
                if (box_distance2(ring.box) >= best) continue;
                for (size_t e = 0; e + 1 < ring.points.size(); ++e) {
                    const double d = distance2_km(lon, lat, ring.points[e], ring.points[e + 1]);
                    if (d < best) {
                        best = d;
                        found = i;
                    }
                }
            }
        }
    };
    for (int i : outside_grid_) measure(i);

    // Rings of cells around the position's cell (the nearest cell of the grid when the position
    // lies beyond it). A province not measured yet lists itself in no cell of the square searched
    // so far, so its outline lies beyond the square's sides that still have cells past them.
    const GeoBox& b = set_.box;
    const int c =
        std::clamp(static_cast<int>(std::floor((lon - b.min_lon) / cell_deg_)), 0, columns_ - 1);
    const int r =
        std::clamp(static_cast<int>(std::floor((lat - b.min_lat) / cell_deg_)), 0, rows_ - 1);
    auto visit = [&](int row, int col) {
        if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return;
        const size_t k =
            static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col);
        for (uint32_t e = starts_[k]; e < starts_[k + 1]; ++e) measure(entries_[e]);
    };
    for (int k = 0;; ++k) {
        if (k == 0) {
            visit(r, c);
        } else {
            for (int col = c - k; col <= c + k; ++col) {
                visit(r - k, col);
                visit(r + k, col);
            }
            for (int row = r - k + 1; row <= r + k - 1; ++row) {
                visit(row, c - k);
                visit(row, c + k);
            }
        }
        constexpr double kFar = std::numeric_limits<double>::infinity();
        const double west = c - k > 0 ? (lon - (b.min_lon + (c - k) * cell_deg_)) * kx : kFar;
        const double east =
            c + k < columns_ - 1 ? (b.min_lon + (c + k + 1) * cell_deg_ - lon) * kx : kFar;
        const double south = r - k > 0 ? (lat - (b.min_lat + (r - k) * cell_deg_)) * ky : kFar;
        const double north =
            r + k < rows_ - 1 ? (b.min_lat + (r + k + 1) * cell_deg_ - lat) * ky : kFar;
        const double beyond = std::max(0.0, std::min({west, east, south, north}));
        if (beyond == kFar || beyond * beyond >= best) break;
    }
    return found;
}

int ReverseGeocoder::province_at(const LatLon& position) const {
    if (!valid(position)) return -1;
    if (territory_ && !territory_->contains(position)) return -1;
    const double lon = position.lon, lat = position.lat;
    std::vector<int> merged;
    for (int i : candidates(lon, lat, merged))
        if (contains(set_.provinces[static_cast<size_t>(i)], lon, lat)) return i;
    // In the territory: the nearest outline, holes included. Without it, the nearest outer edge
    // within the tolerance: a position inside an enclave stays outside.
    if (territory_) return nearest(lon, lat, kMaxNearestKm, true);
    return nearest(lon, lat, kOutlineToleranceKm, false);
}

Address ReverseGeocoder::lookup(const LatLon& position) const {
    Address a;
    const int i = province_at(position);
    if (i < 0) return a;
    const Province& p = set_.provinces[static_cast<size_t>(i)];
    a.province = p.code;
    a.region = p.region;
    a.country = country_;
    a.country_code = country_code_;
    return a;
}

}  // namespace platform::geo
