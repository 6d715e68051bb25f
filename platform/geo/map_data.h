// What the map view draws besides the province boundaries: the land of the whole world (for the
// wide views) and, per province code, the province's name and its capital with its position. Both
// come from files among the app's resources (geo/world-land.bin, geo/italy-places.tsv; their
// sources and layouts in platform/geo/data/README.md), read once, on first use. The decoders take
// outside bytes: they bound the size, the counts and the ranges and refuse a whole file, saying why
// in one line, when anything is out of shape; the map then draws without it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/geo/geo_types.h"
#include "platform/geo/projection.h"

namespace platform::geo {

// One ring of land in Mercator units, with its box.
struct LandRing {
    std::vector<MercatorPoint> points;  // closed: the last point is the first
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

struct Place {
    std::string code;      // the province's code, as the boundary data writes it
    std::string province;  // its name
    std::string capital;   // empty for a province without one
    std::optional<LatLon> capital_at;
};

struct MapData {
    std::vector<LandRing> land;
    std::vector<Place> places;

    // The place of a province code, or nothing.
    const Place* place(std::string_view code) const;
};

// The bounds of the files: about ten times what the shipped ones hold.
inline constexpr size_t kMaxLandBytes = size_t{4} << 20;
inline constexpr size_t kMaxLandRings = 20000;
inline constexpr size_t kMaxLandPoints = 500000;
inline constexpr size_t kMaxPlacesBytes = size_t{64} << 10;
inline constexpr size_t kMaxPlaces = 1000;
inline constexpr size_t kMaxPlaceName = 200;

// Decodes the land file, or refuses it saying why.
Result<std::vector<LandRing>> decode_land(std::string_view bytes);
// Decodes the place file, or refuses it saying why.
Result<std::vector<Place>> decode_places(std::string_view text);

// The folder the files are read from: geo/ beside the binary unless set before the first map_data()
// (the app sets its resources' geo/; tests and benchmarks theirs).
void set_map_data_folder(std::filesystem::path folder);
// The map data, read the first time; a file missing or refused leaves its part empty, said once on
// the error output.
std::shared_ptr<const MapData> map_data();

}  // namespace platform::geo
