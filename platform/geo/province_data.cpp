#include "platform/geo/province_data.h"

#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace platform::geo {

namespace {

using nlohmann::json;

// FeatureCollection > features > Feature > geometry > coordinates > polygon > ring > position.
constexpr int kMaxDepth = 8;

// A first pass over the bytes that refuses deep nesting and floods of values before any document
// is built: the document's own parser and destructor then never see more than these bounds allow.
struct Bounds final : nlohmann::json_sax<json> {
    int depth = 0;
    size_t values = 0;
    size_t max_values = 0;
    std::string problem;

    bool value() {
        if (++values <= max_values) return true;
        problem = "too many values";
        return false;
    }
    bool open() {
        if (++depth <= kMaxDepth && value()) return true;
        if (problem.empty()) problem = "nested too deeply";
        return false;
    }
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override {
        --depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        problem = "not JSON (at byte " + std::to_string(position) + ")";
        return false;
    }
};

struct Decoder {
    const DecodeLimits& limits;
    std::string error;
    size_t vertices = 0;

    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    const json* member(const json& object, const char* name) {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    bool text(const json& object, const char* name, std::string& out, const std::string& where) {
        const json* v = member(object, name);
        if (!v || !v->is_string()) return fail(where + ": no text \"" + name + "\"");
        out = v->get<std::string>();
        if (out.size() > limits.max_text_bytes) return fail(where + ": \"" + name + "\" too long");
        if (out.find('\0') != std::string::npos)
            return fail(where + ": \"" + name + "\" holds a NUL");
        return true;
    }

    bool position(const json& p, Point& out, const std::string& where) {
        if (!p.is_array() || p.size() < 2 || p.size() > 4 || !p[0].is_number() || !p[1].is_number())
            return fail(where + ": a position is not [longitude, latitude]");
        out.lon = p[0].get<double>();
        out.lat = p[1].get<double>();
        if (!valid(LatLon{out.lat, out.lon}))
            return fail(where + ": a position lies outside the globe");
        return true;
    }

    static double signed_area(const std::vector<Point>& pts) {
        double a = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            a += pts[i].lon * pts[i + 1].lat - pts[i + 1].lon * pts[i].lat;
        return a / 2;
    }

    bool ring(const json& r, bool outer, Ring& out, const std::string& where) {
        if (!r.is_array()) return fail(where + ": a ring is not a list of positions");
        if (vertices + r.size() + 1 > limits.max_vertices) return fail("too many vertices");
        out.points.reserve(r.size() + 1);
        for (const auto& p : r) {
            Point pt;
            if (!position(p, pt, where)) return false;
            out.points.push_back(pt);
            out.box.add(pt.lon, pt.lat);
        }
        auto& pts = out.points;
        if (pts.size() >= 2 && pts.front().lon == pts.back().lon &&
            pts.front().lat == pts.back().lat)
            pts.pop_back();
        if (pts.size() < 3) return fail(where + ": a ring has fewer than three corners");
        pts.push_back(pts.front());
        vertices += pts.size();
        const double area = signed_area(pts);
        if ((outer && area < 0) || (!outer && area > 0)) std::reverse(pts.begin(), pts.end());
        out.edges.assign(pts.size() - 1, EdgeKind::Outline);
        return true;
    }

    bool polygon(const json& rings, Province& prov, const std::string& where) {
        if (!rings.is_array() || rings.empty())
            return fail(where + ": a polygon is not a list of rings");
        Polygon poly;
        for (const auto& r : rings) {
            if (poly.rings.size() + 1 > limits.max_rings_per_province)
                return fail(where + ": too many rings");
            Ring ring_out;
            if (!ring(r, poly.rings.empty(), ring_out, where)) return false;
            if (poly.rings.empty()) poly.box = ring_out.box;
            poly.rings.push_back(std::move(ring_out));
        }
        prov.box.add(poly.box);
        prov.polygons.push_back(std::move(poly));
        return true;
    }

    bool feature(const json& f, size_t index, Province& prov) {
        const std::string where = "feature " + std::to_string(index + 1);
        if (!f.is_object()) return fail(where + ": not an object");
        const json* props = member(f, "properties");
        if (!props || !props->is_object()) return fail(where + ": no properties");
        if (!text(*props, "province", prov.code, where)) return false;
        if (prov.code.empty()) return fail(where + ": an empty province code");
        // A province may lie in no region the data names; its region is then empty text.
        if (member(*props, "region") && !text(*props, "region", prov.region, where)) return false;
        const json* geometry = member(f, "geometry");
        if (!geometry || !geometry->is_object()) return fail(where + ": no geometry");
        const json* type = member(*geometry, "type");
        const json* coords = member(*geometry, "coordinates");
        if (!type || !type->is_string() || !coords || !coords->is_array())
            return fail(where + ": a geometry without type or coordinates");
        const std::string kind = type->get<std::string>();
        if (kind == "Polygon") return polygon(*coords, prov, where);
        if (kind != "MultiPolygon") return fail(where + ": a geometry that is not a polygon");
        if (coords->empty()) return fail(where + ": an empty MultiPolygon");
        for (const auto& p : *coords)
            if (!polygon(p, prov, where)) return false;
        return true;
    }
};

struct EdgeKey {
    int64_t a0, a1, b0, b1;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeHash {
    size_t operator()(const EdgeKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (int64_t v : {k.a0, k.a1, k.b0, k.b1}) {
            h ^= static_cast<uint64_t>(v);
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

// Edges that two provinces share appear twice, once in each; they become borders drawn once.
void classify_edges(ProvinceSet& set) {
    struct Where {
        size_t province;
        EdgeKind* kind;
    };
    std::unordered_map<EdgeKey, Where, EdgeHash> first;
    first.reserve(set.vertices);
    auto q = [](double v) { return static_cast<int64_t>(std::llround(v * 1e7)); };
    for (size_t pi = 0; pi < set.provinces.size(); ++pi) {
        for (auto& poly : set.provinces[pi].polygons) {
            for (auto& ring : poly.rings) {
                for (size_t e = 0; e < ring.edges.size(); ++e) {
                    int64_t a0 = q(ring.points[e].lon), a1 = q(ring.points[e].lat);
                    int64_t b0 = q(ring.points[e + 1].lon), b1 = q(ring.points[e + 1].lat);
                    if (std::tie(a0, a1) > std::tie(b0, b1)) {
                        std::swap(a0, b0);
                        std::swap(a1, b1);
                    }
                    auto [it, fresh] =
                        first.try_emplace(EdgeKey{a0, a1, b0, b1}, Where{pi, &ring.edges[e]});
                    if (fresh) continue;
                    ring.edges[e] = EdgeKind::Shared;
                    if (*it->second.kind != EdgeKind::Outline) continue;
                    const bool same_region =
                        set.provinces[it->second.province].region == set.provinces[pi].region;
                    *it->second.kind =
                        same_region ? EdgeKind::ProvinceBorder : EdgeKind::RegionBorder;
                }
            }
        }
    }
}

}  // namespace

std::optional<ProvinceSet> decode_provinces(std::string_view bytes, std::string* error,
                                            const DecodeLimits& limits) {
    auto refuse = [error](std::string why) -> std::optional<ProvinceSet> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() > limits.max_bytes) return refuse("the file is too large");

    Bounds bounds;
    bounds.max_values = limits.max_vertices * 3 + limits.max_provinces * 16 + 64;
    if (!json::sax_parse(bytes.begin(), bytes.end(), &bounds))
        return refuse(bounds.problem.empty() ? "not JSON" : bounds.problem);
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return refuse("not JSON");

    Decoder d{limits, {}, 0};
    if (!doc.is_object() || doc.value("type", json()) != "FeatureCollection")
        return refuse("not a GeoJSON FeatureCollection");
    auto features = doc.find("features");
    if (features == doc.end() || !features->is_array()) return refuse("no list of features");
    if (features->size() > limits.max_provinces) return refuse("too many features");
    if (features->empty()) return refuse("no features");

    ProvinceSet set;
    set.provinces.reserve(features->size());
    for (size_t i = 0; i < features->size(); ++i) {
        Province p;
        if (!d.feature((*features)[i], i, p)) return refuse(d.error);
        set.box.add(p.box);
        set.provinces.push_back(std::move(p));
    }
    set.vertices = d.vertices;
    classify_edges(set);
    return set;
}

}  // namespace platform::geo
