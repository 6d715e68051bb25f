/*
 * Turns GeoJSON bytes into polygons, then indexes their edges by latitude so that a point test
 * reads one band instead of the whole outline. The decoder checks from the cheapest test to the
 * dearest and stops at the first failure, handing the polygons to the constructor only once every
 * feature has been read. The constructor flattens the rings, picks a band count and fills a
 * counted index, which the point test then only reads.
 */
#include "platform/geo/territory_data.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/geo/geojson_geometry.h"

namespace platform::geo {

namespace {

using nlohmann::json;

}  // namespace

// An edge exists only between stored neighbours, so a ring is closed only if its last point
// repeats its first.
Territory::Territory(std::vector<Polygon> polygons) : polygons_(std::move(polygons)) {
    // Edges of consecutive points; the step from one ring's last point to the next ring's first
    // is no edge, and is listed nowhere.
    std::vector<uint32_t> edges;
    for (size_t pi = 0; pi < polygons_.size(); ++pi) {
        box_.add(polygons_[pi].box);
        for (const auto& ring : polygons_[pi].rings) {
            vertices_ += ring.points.size();
            for (size_t k = 0; k < ring.points.size(); ++k) {
                if (k + 1 < ring.points.size())
                    edges.push_back(static_cast<uint32_t>(points_.size()));
                points_.push_back(ring.points[k]);
                polygon_of_.push_back(static_cast<uint32_t>(pi));
            }
        }
    }
    // Leaves bands_ at 0, which contains() answers with false before it touches the empty starts_.
    if (box_.empty() || edges.empty()) return;
    // About four edges a band, fewer bands when long edges would list too many entries.
    const double height = box_.max_lat - box_.min_lat;
    size_t bands = std::clamp<size_t>(edges.size() / 4, 1, 4096);
    // The clamp matters at the northern limit: with 10 bands, max_lat gives 10 and is put in band
    // 9.
    auto band_of = [&](double lat, size_t n, double deg) {
        const double b = std::floor((lat - box_.min_lat) / deg);
        return static_cast<size_t>(std::clamp(b, 0.0, static_cast<double>(n - 1)));
    };
    // Halving the bands shortens the lists of edges that span many of them. One band is accepted
    // whatever the total, since each edge is listed at least once, so the loop ends.
    for (;;) {
        // A box of no height would give a zero divisor in band_of; a step of 1 puts everything in
        // band 0.
        const double deg = height > 0 ? height / static_cast<double>(bands) : 1;
        size_t total = 0;
        for (uint32_t e : edges) {
            const Point &a = points_[e], &b = points_[e + 1];
            total += band_of(std::max(a.lat, b.lat), bands, deg) -
                     band_of(std::min(a.lat, b.lat), bands, deg) + 1;
        }
        if (total <= kMaxBandEntries || bands == 1) {
            bands_ = bands;
            band_deg_ = deg;
            break;
        }
        bands = std::max<size_t>(1, bands / 2);
    }
    // Counts go one slot late so that the running sum yields starts: counts 2, 0, 3 become 0, 2,
    // 2, 5.
    starts_.assign(bands_ + 1, 0);
    for (uint32_t e : edges) {
        const Point &a = points_[e], &b = points_[e + 1];
        for (size_t k = band_of(std::min(a.lat, b.lat), bands_, band_deg_);
             k <= band_of(std::max(a.lat, b.lat), bands_, band_deg_); ++k)
            ++starts_[k + 1];
    }
    for (size_t k = 0; k < bands_; ++k) starts_[k + 1] += starts_[k];
    entries_.resize(starts_[bands_]);
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    // Edges are taken in ascending order, which keeps each polygon's edges adjacent within a band;
    // contains() relies on that.
    for (uint32_t e : edges) {
        const Point &a = points_[e], &b = points_[e + 1];
        for (size_t k = band_of(std::min(a.lat, b.lat), bands_, band_deg_);
             k <= band_of(std::max(a.lat, b.lat), bands_, band_deg_); ++k)
            entries_[next[k]++] = e;
    }
}

bool Territory::contains(const LatLon& position) const {
    if (!valid(position) || bands_ == 0) return false;
    const double lon = position.lon, lat = position.lat;
    if (!box_.contains(lon, lat)) return false;
    // Must stay the same formula as band_of in the constructor, or a crossing edge could be
    // missing from the band read here.
    const double b = std::floor((lat - box_.min_lat) / band_deg_);
    const auto band = static_cast<size_t>(std::clamp(b, 0.0, static_cast<double>(bands_ - 1)));
    // Even-odd crossings of a ray towards growing longitude, counted polygon by polygon: the band
    // lists each polygon's edges together.
    bool in = false;
    uint32_t polygon = 0;
    for (uint32_t k = starts_[band]; k < starts_[band + 1]; ++k) {
        const uint32_t e = entries_[k];
        // At a change of polygon, an odd count already settles the answer; otherwise in is false
        // and ready for the next polygon.
        if (polygon_of_[e] != polygon) {
            if (in) return true;
            polygon = polygon_of_[e];
        }
        const Point &p = points_[e], &q = points_[e + 1];
        // The one-sided comparison counts a vertex shared by two edges once and skips level edges,
        // so the division below never meets zero. From lon 10, lat 40 to lon 12, lat 42, latitude
        // 41 gives x = 11: lon 10.5 toggles, 11.5 does not.
        if ((p.lat > lat) != (q.lat > lat)) {
            const double x = p.lon + (lat - p.lat) * (q.lon - p.lon) / (q.lat - p.lat);
            if (lon < x) in = !in;
        }
    }
    // No change of polygon follows the last one, so its count is answered here.
    return in;
}

Result<Territory> decode_territory(std::string_view bytes, const TerritoryLimits& limits) {
    if (bytes.size() > limits.max_bytes) return Error("the file is too large");
    // Runs before the parser builds its tree; the default limits give a bound of 301,088.
    if (auto bounded =
            check_json_bounds(bytes, limits.max_vertices * 3 + limits.max_features * 16 + 64);
        !bounded)
        return Error(bounded.error());
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Error("not JSON");
    // The object test comes first because value() throws on other types; a missing type reads as
    // null and is refused too.
    if (!doc.is_object() || doc.value("type", json()) != "FeatureCollection")
        return Error("not a GeoJSON FeatureCollection");
    auto features = doc.find("features");
    if (features == doc.end() || !features->is_array()) return Error("no list of features");
    if (features->size() > limits.max_features) return Error("too many features");
    if (features->empty()) return Error("no features");

    GeometryReader shapes(limits.max_vertices, limits.max_rings_per_polygon);
    std::vector<Polygon> polygons;
    GeoBox box;
    for (size_t i = 0; i < features->size(); ++i) {
        const json& f = (*features)[i];
        const std::string where = "feature " + std::to_string(i + 1);
        if (!f.is_object()) return Error(where + ": not an object");
        auto geometry = f.find("geometry");
        if (geometry == f.end()) return Error(where + ": no geometry");
        if (auto read = shapes.geometry(*geometry, polygons, box, where); !read)
            return Error(read.error());
    }
    return Territory(std::move(polygons));
}

}  // namespace platform::geo
