/*
 * Checks JSON for size and depth, and turns GeoJSON polygons into closed rings with a uniform
 * direction and bounding boxes. check_json_bounds builds no tree, so it can turn away oversized
 * input before a full parse. GeometryReader works downwards from geometry to polygon, ring and
 * position, and the first error goes straight back up, with where naming the place. Its vertex
 * count carries over from ring to ring.
 */
#include "platform/geo/geojson_geometry.h"

#include <algorithm>

namespace platform::geo {

namespace {

using nlohmann::json;

// Returning false from a callback stops the parse at once, with the reason left in problem.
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
        // A container counts as a value too: [1,[2]] makes four. If value() fails it has already
        // set problem, which the next line keeps.
        if (++depth <= kMaxGeoJsonDepth && value()) return true;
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
    // Keys are not counted, only what they hold.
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

// The shoelace sum over a closed ring: positive when it runs counterclockwise with longitude to
// the right and latitude up. (0,0), (1,0), (1,1), (0,0) gives 0.5.
double signed_area(const std::vector<Point>& pts) {
    double a = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        a += pts[i].lon * pts[i + 1].lat - pts[i + 1].lon * pts[i].lat;
    return a / 2;
}

}  // namespace

Status check_json_bounds(std::string_view bytes, size_t max_values) {
    Bounds bounds;
    bounds.max_values = max_values;
    if (json::sax_parse(bytes.begin(), bytes.end(), &bounds)) return {};
    return Error(bounds.problem.empty() ? "not JSON" : bounds.problem);
}

Status GeometryReader::position(const json& p, Point& out, const std::string& where) {
    // A third and fourth element are allowed but not read.
    if (!p.is_array() || p.size() < 2 || p.size() > 4 || !p[0].is_number() || !p[1].is_number())
        return Error(where + ": a position is not [longitude, latitude]");
    out.lon = p[0].get<double>();
    out.lat = p[1].get<double>();
    // GeoJSON puts longitude first, LatLon latitude.
    if (!valid(LatLon{out.lat, out.lon}))
        return Error(where + ": a position lies outside the globe");
    return {};
}

Status GeometryReader::ring(const json& r, bool outer, Ring& out, const std::string& where) {
    if (!r.is_array()) return Error(where + ": a ring is not a list of positions");
    // Checked before reserving, with one more for the closing point the ring may lack.
    if (vertices_ + r.size() + 1 > max_vertices_) return Error("too many vertices");
    out.points.reserve(r.size() + 1);
    for (const auto& p : r) {
        Point pt;
        if (auto read = position(p, pt, where); !read) return read;
        out.points.push_back(pt);
        out.box.add(pt.lon, pt.lat);
    }
    auto& pts = out.points;
    // The closing point is taken off so that only corners are counted, then put back for closed
    // and open input alike: A B C and A B C A both end as four points.
    if (pts.size() >= 2 && pts.front().lon == pts.back().lon && pts.front().lat == pts.back().lat)
        pts.pop_back();
    if (pts.size() < 3) return Error(where + ": a ring has fewer than three corners");
    pts.push_back(pts.front());
    vertices_ += pts.size();
    const double area = signed_area(pts);
    // Outer rings end up counterclockwise and holes clockwise; a ring of zero area stays as it is.
    if ((outer && area < 0) || (!outer && area > 0)) std::reverse(pts.begin(), pts.end());
    // One edge for each side, so one fewer than the points.
    out.edges.assign(pts.size() - 1, EdgeKind::Outline);
    return {};
}

Status GeometryReader::polygon(const json& rings, std::vector<Polygon>& polygons, GeoBox& box,
                               const std::string& where) {
    if (!rings.is_array() || rings.empty())
        return Error(where + ": a polygon is not a list of rings");
    Polygon poly;
    for (const auto& r : rings) {
        if (poly.rings.size() + 1 > max_rings_) return Error(where + ": too many rings");
        Ring ring_out;
        // The first ring is the outer one, the rest are holes; the outer ring alone sets the
        // polygon's box.
        if (auto read = ring(r, poly.rings.empty(), ring_out, where); !read) return read;
        if (poly.rings.empty()) poly.box = ring_out.box;
        poly.rings.push_back(std::move(ring_out));
    }
    // The outputs change only once every ring has been read, so a failed polygon adds nothing.
    box.add(poly.box);
    polygons.push_back(std::move(poly));
    return {};
}

Status GeometryReader::geometry(const json& g, std::vector<Polygon>& polygons, GeoBox& box,
                                const std::string& where) {
    if (!g.is_object()) return Error(where + ": no geometry");
    auto type = g.find("type");
    auto coords = g.find("coordinates");
    if (type == g.end() || !type->is_string() || coords == g.end() || !coords->is_array())
        return Error(where + ": a geometry without type or coordinates");
    const std::string kind = type->get<std::string>();
    if (kind == "Polygon") return polygon(*coords, polygons, box, where);
    if (kind != "MultiPolygon") return Error(where + ": a geometry that is not a polygon");
    if (coords->empty()) return Error(where + ": an empty MultiPolygon");
    // An error here leaves the polygons read before it in the output.
    for (const auto& p : *coords)
        if (auto read = polygon(p, polygons, box, where); !read) return read;
    return {};
}

}  // namespace platform::geo
