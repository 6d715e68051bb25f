// Figures of the offline geo services: reading the boundary and territory files into the index
// (and, first, a file within every bound the loader sets whose provinces each cover the globe,
// with the peak memory), one reverse geocoding lookup (inside provinces, in the sea near the
// coast, around the islands the provinces leave out, far away), the farthest a sampled position
// of the territory lies from a province's outline, and painting the map at iPhone pixels (all of
// Italy, the locator's first centre in California with the world's land, and a street-level view
// with the names under the user).
// Usage: geo_bench BOUNDARIES.geojson [TERRITORY.geojson]; the territory is looked for beside the
// boundaries as italy-territory.geojson unless named.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/geo/map_data.h"
#include "platform/geo/map_view.h"
#include "platform/geo/province_data.h"
#include "platform/geo/reverse_geocoder.h"
#include "platform/geo/territory_data.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform::geo;
using platform::Error;
using platform::Result;

double us_since(Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class Canvas final : public platform::Painter {
  public:
    void gradient(const platform::Rect&, platform::Color, platform::Color, float) override {}
    void image(const std::string&, const platform::Rect&, float) override {}
    void text_line(const std::string&, const platform::TextStyle&, const platform::Rect&,
                   float) override {}
    void push_clip(const platform::Rect&) override {}
    void pop_clip() override {}
    void push_mask(const std::string&, const platform::Rect&, platform::MaskMode) override {}
    void pop_mask() override {}
    void canvas(uint64_t, uint64_t, const platform::Rect& r,
                const std::function<void(platform::PixelBuffer&)>& paint, float, size_t) override {
        const int w = static_cast<int>(r.w * 2), h = static_cast<int>(r.h * 2);
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        platform::PixelBuffer b{pixels.data(), w, h, w};
        paint(b);
    }
    std::vector<uint32_t> pixels;
};

long peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// 2 000 provinces (the most the loader takes), each one five-corner ring around the whole globe.
std::string globe_file() {
    std::string out = R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < 2000; ++i) {
        if (i) out += ",";
        out += R"({"type":"Feature","properties":{"province":"P)" + std::to_string(i) +
               R"(","region":"Regione )" + std::to_string(i) +
               R"("},"geometry":{"type":"Polygon","coordinates":)"
               R"([[[-180,-90],[180,-90],[180,90],[-180,90],[-180,-90]]]}})";
    }
    return out + "]}";
}

void globe_load() {
    const std::string file = globe_file();
    const auto t = Clock::now();
    auto set = decode_provinces(file);
    if (!set) {
        std::fprintf(stderr, "geo_bench: the globe file is refused: %s\n", set.error().c_str());
        return;
    }
    const ReverseGeocoder geocoder(std::move(*set), "Italia", "IT");
    const double ms = us_since(t) / 1000;
    std::printf(
        "  2000 provinces each covering the globe (%zu KB): decoded and indexed in %.1f ms, "
        "%zu cell entries, %zu provinces tested by box, peak RSS %ld MB\n",
        file.size() / 1024, ms, geocoder.cell_entries(), geocoder.provinces_outside_grid(),
        peak_rss_mb());
}

// The distance in km from a position to the nearest outline of any province, 0 inside one.
double outline_km(const ProvinceSet& set, double lon, double lat) {
    const double kx = 111.320 * std::cos(lat * M_PI / 180), ky = 110.574;
    double best = 1e300;
    bool inside = false;
    for (const auto& p : set.provinces)
        for (const auto& poly : p.polygons) {
            bool in = false;
            for (const auto& ring : poly.rings)
                for (size_t k = 0; k + 1 < ring.points.size(); ++k) {
                    const Point &u = ring.points[k], &v = ring.points[k + 1];
                    if ((u.lat > lat) != (v.lat > lat) &&
                        lon < u.lon + (lat - u.lat) * (v.lon - u.lon) / (v.lat - u.lat))
                        in = !in;
                    const double ax = (u.lon - lon) * kx, ay = (u.lat - lat) * ky;
                    const double dx = (v.lon - u.lon) * kx, dy = (v.lat - u.lat) * ky;
                    const double len2 = dx * dx + dy * dy;
                    const double t =
                        len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
                }
            inside = inside || in;
        }
    return inside ? 0 : best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: geo_bench BOUNDARIES.geojson [TERRITORY.geojson]\n");
        return 2;
    }
    const std::filesystem::path territory_file =
        argc == 3 ? std::filesystem::path(argv[2])
                  : std::filesystem::path(argv[1]).parent_path() / "italy-territory.geojson";
    std::printf("Geo benchmarks (Release)\n");
    globe_load();
    auto t = Clock::now();
    auto bytes = platform::read_file(argv[1], DecodeLimits{}.max_bytes);
    auto set = bytes ? decode_provinces(*bytes) : Result<ProvinceSet>(Error(bytes.error()));
    if (!set) {
        std::fprintf(stderr, "geo_bench: %s\n", set.error().c_str());
        return 1;
    }
    bytes = platform::read_file(territory_file, TerritoryLimits{}.max_bytes);
    auto territory = bytes ? decode_territory(*bytes) : Result<Territory>(Error(bytes.error()));
    if (!territory) {
        std::fprintf(stderr, "geo_bench: %s: %s\n", territory_file.c_str(),
                     territory.error().c_str());
        return 1;
    }
    const size_t territory_vertices = territory->vertices();
    ReverseGeocoder geocoder(std::move(*set), std::move(*territory), "Italia", "IT");
    const double load_ms = us_since(t) / 1000;

    struct Kind {
        const char* what;
        double lat0, lat1, lon0, lon1;
    };
    const Kind kinds[] = {
        {"anywhere over Italy's box", 36.6, 47.1, 6.6, 18.5},
        {"in the Po valley", 44.8, 45.6, 8.5, 12.0},
        {"around Ischia, Capri, Ponza", 40.4, 41.0, 12.8, 14.4},
        {"far away", -40, 30, -120, -20},
    };
    std::printf(
        "  boundary and territory files read, decoded and indexed: %.1f ms (%zu + %zu vertices, "
        "%zu cell entries, %zu band entries), peak RSS %ld MB\n",
        load_ms, geocoder.provinces().vertices, territory_vertices, geocoder.cell_entries(),
        geocoder.territory()->band_entries(), peak_rss_mb());
    std::mt19937 rng(7);
    for (const auto& k : kinds) {
        std::uniform_real_distribution<double> lat(k.lat0, k.lat1), lon(k.lon0, k.lon1);
        std::vector<LatLon> points(20000);
        for (auto& p : points) p = {lat(rng), lon(rng)};
        std::vector<double> batches;
        size_t found = 0;
        for (int b = 0; b < 9; ++b) {
            auto start = Clock::now();
            for (const auto& p : points) found += geocoder.lookup(p).has_region();
            batches.push_back(us_since(start) / static_cast<double>(points.size()));
        }
        std::printf("  lookup %-28s %6.2f us median per lookup (%.0f%% with a region)\n", k.what,
                    median(batches), 100.0 * static_cast<double>(found) / 9 / 20000);
    }
    // How far from a province's outline the territory reaches, on a grid of 0.05 degrees, by a
    // plain scan of every edge: the nearest-province search must reach that far.
    double farthest = 0;
    LatLon where{};
    const GeoBox tb = geocoder.territory()->box();
    for (double y = tb.min_lat; y <= tb.max_lat; y += 0.05)
        for (double x = tb.min_lon; x <= tb.max_lon; x += 0.05) {
            if (!geocoder.territory()->contains({y, x})) continue;
            const double d = outline_km(geocoder.provinces(), x, y);
            if (d > farthest) {
                farthest = d;
                where = {y, x};
            }
        }
    std::printf("  the territory lies at most %.1f km from a province's outline (at %.2f,%.2f)\n",
                farthest, where.lat, where.lon);

    platform::VirtualClock clock{0};
    platform::EventLoop loop{clock};
    platform::Stage stage;
    // The map's other files lie beside the boundary file, as the build copies them.
    set_map_data_folder(std::filesystem::path(argv[1]).parent_path());
    GeoDevice device{{argv[1], "Italia", "IT"}, LatLon{45.4642, 9.19}};
    PositionServices services{loop, device};
    MapView map(loop, stage, services, 300, 220);
    Canvas canvas;
    const MapRegion views[] = {{{42, 12.5}, {11, 11}},
                               {{37.331692, -122.030456}, MapView::kDefaultSpan},
                               {{45.4642, 9.19}, {0.01, 0.01}}};
    const char* names[] = {"all of Italy", "the first centre", "a street-level view"};
    map.request_location(nullptr);
    loop.run_due();
    for (int v = 0; v < 3; ++v) {
        std::vector<double> frames;
        for (int i = 0; i < 15; ++i) {
            map.set_region(views[v], false);
            auto start = Clock::now();
            map.draw(canvas, platform::Transform{});
            frames.push_back(us_since(start) / 1000);
        }
        std::printf("  map painted at 600x440 px, %-20s %6.2f ms median\n", names[v],
                    median(frames));
    }
    return 0;
}
