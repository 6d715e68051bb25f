#include "platform/geo/reverse_geocoder.h"

#include <cmath>
#include <limits>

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
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    auto col = [&](double lon) {
        return std::clamp(static_cast<int>((lon - b.min_lon) / cell_deg_), 0, columns_ - 1);
    };
    auto row = [&](double lat) {
        return std::clamp(static_cast<int>((lat - b.min_lat) / cell_deg_), 0, rows_ - 1);
    };
    // Boxes grow by the outline tolerance, so the cell of a point just off the coast lists
    // the provinces it may belong to.
    const double pad_lat = kOutlineToleranceKm / kKmPerDegreeLat;
    for (size_t i = 0; i < set_.provinces.size(); ++i) {
        const GeoBox& pb = set_.provinces[i].box;
        const double widest = std::max(std::abs(pb.min_lat), std::abs(pb.max_lat)) + pad_lat;
        const double pad_lon =
            kOutlineToleranceKm /
            (kKmPerDegreeLon * std::max(0.01, std::cos(std::min(89.0, widest) * M_PI / 180)));
        for (int r = row(pb.min_lat - pad_lat); r <= row(pb.max_lat + pad_lat); ++r)
            for (int c = col(pb.min_lon - pad_lon); c <= col(pb.max_lon + pad_lon); ++c)
                cells_[static_cast<size_t>(r) * static_cast<size_t>(columns_) +
                       static_cast<size_t>(c)]
                    .push_back(static_cast<int>(i));
    }
}

const std::vector<int>& ReverseGeocoder::cell(double lon, double lat) const {
    const GeoBox& b = set_.box;
    const double pad = 0.1;  // covers the outline tolerance around the whole box
    if (cells_.empty() || lon < b.min_lon - pad || lon > b.max_lon + pad || lat < b.min_lat - pad ||
        lat > b.max_lat + pad)
        return none_;
    const int c = std::clamp(static_cast<int>((lon - b.min_lon) / cell_deg_), 0, columns_ - 1);
    const int r = std::clamp(static_cast<int>((lat - b.min_lat) / cell_deg_), 0, rows_ - 1);
    return cells_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)];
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

int ReverseGeocoder::province_at(const LatLon& position) const {
    if (!valid(position)) return -1;
    const double lon = position.lon, lat = position.lat;
    const auto& candidates = cell(lon, lat);
    for (int i : candidates)
        if (contains(set_.provinces[static_cast<size_t>(i)], lon, lat)) return i;

    // Just outside the outline: the nearest outer edge within the tolerance. Holes are left out,
    // so a position inside an enclave stays outside.
    double best = kOutlineToleranceKm * kOutlineToleranceKm;
    int found = -1;
    for (int i : candidates) {
        for (const auto& poly : set_.provinces[static_cast<size_t>(i)].polygons) {
            const Ring& outer = poly.rings.front();
            const double pad_lat = kOutlineToleranceKm / kKmPerDegreeLat;
            if (lat < outer.box.min_lat - pad_lat || lat > outer.box.max_lat + pad_lat) continue;
            const double pad_lon = pad_lat * 4;  // generous: the exact test follows
            for (size_t e = 0; e + 1 < outer.points.size(); ++e) {
                const Point& a = outer.points[e];
                const Point& b = outer.points[e + 1];
                if ((a.lat > lat + pad_lat && b.lat > lat + pad_lat) ||
                    (a.lat < lat - pad_lat && b.lat < lat - pad_lat) ||
                    (a.lon > lon + pad_lon && b.lon > lon + pad_lon) ||
                    (a.lon < lon - pad_lon && b.lon < lon - pad_lon))
                    continue;
                const double d = distance2_km(lon, lat, outer.points[e], outer.points[e + 1]);
                if (d <= best) {
                    best = d;
                    found = i;
                }
            }
        }
    }
    return found;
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
