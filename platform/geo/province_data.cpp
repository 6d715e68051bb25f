/*
 * Decodes province boundaries from untrusted GeoJSON and sorts their edges into coast, borders and
 * duplicates. Size and JSON bounds are checked first, then the document is parsed, then each
 * feature is read in file order into a province. The first error ends the decoding, so a caller
 * gets a whole set or none. Edge sorting comes last because it compares provinces with each other
 * and keeps pointers into their rings.
 */
#include "platform/geo/province_data.h"

#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/geo/geojson_geometry.h"

namespace platform::geo {

namespace {

using nlohmann::json;

// Reads features one at a time. It refers to the caller's limits and so must not outlive them; its
// one geometry reader serves the whole file, and that reader's vertex count becomes the set's
// total.
struct Decoder {
    const DecodeLimits& limits;
    GeometryReader shapes{limits.max_vertices, limits.max_rings_per_province};

    const json* member(const json& object, const char* name) {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    // Fails when the property is missing, is not a string, is too long or holds a NUL. Errors name
    // the property and the feature, never the value, which is outside text.
    Status text(const json& object, const char* name, std::string& out, const std::string& where) {
        const json* v = member(object, name);
        if (!v || !v->is_string()) return Error(where + ": no text \"" + name + "\"");
        out = v->get<std::string>();
        // Counts bytes, not characters, so accented names reach the limit sooner.
        if (out.size() > limits.max_text_bytes) return Error(where + ": \"" + name + "\" too long");
        if (out.find('\0') != std::string::npos)
            return Error(where + ": \"" + name + "\" holds a NUL");
        return {};
    }

    Status feature(const json& f, size_t index, Province& prov) {
        // Features are counted from 1 in error texts.
        const std::string where = "feature " + std::to_string(index + 1);
        if (!f.is_object()) return Error(where + ": not an object");
        const json* props = member(f, "properties");
        if (!props || !props->is_object()) return Error(where + ": no properties");
        if (auto code = text(*props, "province", prov.code, where); !code) return code;
        if (prov.code.empty()) return Error(where + ": an empty province code");
        // A province may lie in no region the data names; its region is then empty text.
        if (member(*props, "region")) {
            // A missing region is accepted, but one that is present must still be valid text.
            if (auto region = text(*props, "region", prov.region, where); !region) return region;
        }
        const json* geometry = member(f, "geometry");
        if (!geometry) return Error(where + ": no geometry");
        return shapes.geometry(*geometry, prov.polygons, prov.box, where);
    }
};

// An edge as whole numbers, lon then lat for each end, so that equality is exact. The ends must be
// put in order before a key is made.
struct EdgeKey {
    int64_t a0, a1, b0, b1;
    bool operator==(const EdgeKey&) const = default;
};

// Mixes the numbers in one after another, so their order counts. A collision costs only time,
// since the map still compares whole keys.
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
    // Remembers the first sighting of each edge. The pointers stay valid because no province, ring
    // or edge list changes size during this pass.
    std::unordered_map<EdgeKey, Where, EdgeHash> first;
    first.reserve(set.vertices);
    // Rounds to steps of 1e-7 degree, so 12.3456789 becomes 123456789 and tiny differences between
    // two copies of a point do not part them.
    auto q = [](double v) { return static_cast<int64_t>(std::llround(v * 1e7)); };
    for (size_t pi = 0; pi < set.provinces.size(); ++pi) {
        for (auto& poly : set.provinces[pi].polygons) {
            for (auto& ring : poly.rings) {
                for (size_t e = 0; e < ring.edges.size(); ++e) {
                    int64_t a0 = q(ring.points[e].lon), a1 = q(ring.points[e].lat);
                    int64_t b0 = q(ring.points[e + 1].lon), b1 = q(ring.points[e + 1].lat);
                    // Neighbours that both turn counter-clockwise walk their common edge in
                    // opposite directions; putting the smaller end first gives both the same key.
                    if (std::tie(a0, a1) > std::tie(b0, b1)) {
                        std::swap(a0, b0);
                        std::swap(a1, b1);
                    }
                    auto [it, fresh] =
                        first.try_emplace(EdgeKey{a0, a1, b0, b1}, Where{pi, &ring.edges[e]});
                    if (fresh) continue;
                    ring.edges[e] = EdgeKind::Shared;
                    // Only the second sighting decides the kind of the first copy. A third one is
                    // marked Shared and leaves that decision alone.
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

Result<ProvinceSet> decode_provinces(std::string_view bytes, const DecodeLimits& limits) {
    if (bytes.size() > limits.max_bytes) return Error("the file is too large");

    // The first pass refuses deep nesting and floods of values before any document is built: the
    // document's own parser and destructor then never see more than these bounds allow.
    if (auto bounded =
            check_json_bounds(bytes, limits.max_vertices * 3 + limits.max_provinces * 16 + 64);
        !bounded)
        return Error(bounded.error());
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Error("not JSON");

    Decoder d{limits};
    // The object check must come first, since value() throws on any other JSON type.
    if (!doc.is_object() || doc.value("type", json()) != "FeatureCollection")
        return Error("not a GeoJSON FeatureCollection");
    auto features = doc.find("features");
    if (features == doc.end() || !features->is_array()) return Error("no list of features");
    if (features->size() > limits.max_provinces) return Error("too many features");
    if (features->empty()) return Error("no features");

    ProvinceSet set;
    set.provinces.reserve(features->size());
    for (size_t i = 0; i < features->size(); ++i) {
        Province p;
        if (auto read = d.feature((*features)[i], i, p); !read) return Error(read.error());
        set.box.add(p.box);
        set.provinces.push_back(std::move(p));
    }
    set.vertices = d.shapes.vertices();
    // Needs the finished set: pointers taken while provinces were still being added or moved could
    // dangle.
    classify_edges(set);
    return set;
}

}  // namespace platform::geo
