/*
 * Turns two resource files into the one MapData the map draws from: a binary of land rings and a
 * tab-separated table of provinces. decode_land checks size, magic and counts before it allocates
 * or reads a point; decode_places goes line by line and gives up at the first bad one. map_data()
 * decodes both on its first call and hands out the same object from then on, so
 * set_map_data_folder has to come before it.
 */
#include "platform/geo/map_data.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/folders.h"
#include "platform/core/utf8.h"

namespace platform::geo {

namespace {

constexpr char kLandMagic[] = "RSPLAND1";
constexpr size_t kMagicBytes = 8;
// Coordinates are stored as whole hundred-thousandths of a degree: 4190278 reads as 41.90278.
constexpr double kUnits = 100000;

// Builds the number from its last byte down, so the file is little-endian whatever the machine: 01
// 02 00 00 gives 513. The caller must have made sure that four bytes lie at this offset.
uint32_t u32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Copies the bits instead of converting the value, so a negative survives: FF FF FF FF gives -1.
int32_t i32(std::string_view bytes, size_t at) {
    const uint32_t u = u32(bytes, at);
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// A decimal number as std::from_chars reads one: an optional minus, digits with an optional point
// (at least one digit), an optional exponent; nothing else, no space. Its grammar is checked here
// and the digits converted by strtod (the web build's C++ library has no from_chars for floats),
// which in the C locale the app runs in reads such a text exactly as from_chars does.
std::optional<double> number(std::string_view text) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    // Counts the digits on both sides of the point, so "5." and ".5" pass while "-" and "." are
    // refused.
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    const std::string whole(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it; an old ERANGE would refuse a good
    // number.
    errno = 0;
    const double v = std::strtod(whole.c_str(), &end);
    // Out of range either way, too large or too small, as from_chars has it.
    if (end != whole.c_str() + whole.size() || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool code_ok(std::string_view code) {
    if (code.empty() || code.size() > 4) return false;
    for (char c : code)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// The limit is in bytes, and an empty name passes, as a capital may be missing. The length 2 is
// given because a literal that starts with a zero byte would otherwise make an empty view.
bool name_ok(std::string_view name) {
    return name.size() <= kMaxPlaceName && valid_utf8(name) &&
           name.find_first_of(std::string_view("\0\r", 2)) == std::string_view::npos;
}

std::filesystem::path& folder() {
    static std::filesystem::path f;
    return f;
}

}  // namespace

// The first match wins if a code is listed twice. The pointer leads into places, so it lasts as
// long as this MapData.
const Place* MapData::place(std::string_view code) const {
    for (const auto& p : places)
        if (p.code == code) return &p;
    return nullptr;
}

Result<std::vector<LandRing>> decode_land(std::string_view bytes) {
    if (bytes.size() > kMaxLandBytes) return Error("larger than 4 MiB");
    if (bytes.size() < kMagicBytes + 8 || bytes.substr(0, kMagicBytes) != kLandMagic)
        return Error("not a land file");
    const size_t rings = u32(bytes, kMagicBytes), points = u32(bytes, kMagicBytes + 4);
    // Capping the counts first keeps the sums below small, at most 16 + 80000 + 4000000 bytes.
    if (rings > kMaxLandRings) return Error("more than 20000 rings");
    if (points > kMaxLandPoints) return Error("more than 500000 points");
    const size_t counts_at = kMagicBytes + 8, points_at = counts_at + 4 * rings;
    // This exact match keeps the reads below within the bytes: two rings with ten points in all
    // take 16 + 8 + 80 = 104.
    if (bytes.size() != points_at + 8 * points) return Error("its size does not match its counts");
    std::vector<LandRing> out(rings);
    size_t next = 0;
    for (size_t r = 0; r < rings; ++r) {
        const size_t n = u32(bytes, counts_at + 4 * r);
        // next stays at or below points, so the subtraction cannot wrap: with 6 of 10 points used,
        // a ring asking for 5 is refused.
        if (n < 4 || n > points - next) return Error("ring " + std::to_string(r) + " out of shape");
        auto& ring = out[r];
        ring.points.reserve(n);
        for (size_t i = 0; i < n; ++i, ++next) {
            const double lat = i32(bytes, points_at + 8 * next) / kUnits;
            const double lon = i32(bytes, points_at + 8 * next + 4) / kUnits;
            if (!valid({lat, lon}))
                return Error("point " + std::to_string(next) + " off the globe");
            const MercatorPoint m = to_mercator({lat, lon});
            // The box starts at the first point, as its default zeros would stretch it to the
            // world's edge.
            if (i == 0) {
                ring.min_x = ring.max_x = m.x;
                ring.min_y = ring.max_y = m.y;
            }
            ring.min_x = std::min(ring.min_x, m.x);
            ring.max_x = std::max(ring.max_x, m.x);
            ring.min_y = std::min(ring.min_y, m.y);
            ring.max_y = std::max(ring.max_y, m.y);
            ring.points.push_back(m);
        }
        // Repeating the first point gives the painter, which walks pairs of neighbours, the
        // closing edge too.
        ring.points.push_back(ring.points.front());
    }
    if (next != points) return Error("its rings do not add up to its points");
    return out;
}

Result<std::vector<Place>> decode_places(std::string_view text) {
    std::vector<Place> out;
    size_t line_no = 0;
    auto fail = [&line_no](const std::string& why) {
        return Error("line " + std::to_string(line_no) + ": " + why);
    };
    if (text.size() > kMaxPlacesBytes) return Error("larger than 64 KiB");
    while (!text.empty()) {
        ++line_no;
        // The last line may lack its newline: find then gives npos, which becomes the text's
        // length.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        std::string_view fields[5];
        size_t count = 0;
        while (count < 5) {
            const size_t tab = line.find('\t');
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos) {
                line = {};
                break;
            }
            line.remove_prefix(tab + 1);
        }
        // A province without a capital still needs its four tabs, with the last three fields
        // empty.
        if (count != 5 || !line.empty()) return fail("not five fields");
        if (out.size() == kMaxPlaces) return fail("more than 1000 provinces");
        if (!code_ok(fields[0])) return fail("not a province code");
        if (fields[1].empty() || !name_ok(fields[1]) || !name_ok(fields[2]))
            return fail("a name out of shape");
        Place p{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}};
        // Capital, latitude and longitude come together or not at all: one of them filled in makes
        // all three required, as number() refuses an empty text.
        if (!p.capital.empty() || !fields[3].empty() || !fields[4].empty()) {
            const auto lat = number(fields[3]), lon = number(fields[4]);
            if (p.capital.empty() || !lat || !lon || !valid({*lat, *lon}))
                return fail("a capital without a position on the globe");
            p.capital_at = LatLon{*lat, *lon};
        }
        out.push_back(std::move(p));
    }
    return out;
}

void set_map_data_folder(std::filesystem::path f) {
    folder() = std::move(f);
}

std::shared_ptr<const MapData> map_data() {
    static std::shared_ptr<const MapData> data = [] {
        auto d = std::make_shared<MapData>();
        // The folder is looked at on this one run, so setting it later changes nothing.
        const std::filesystem::path dir = folder().empty() ? executable_dir() / "geo" : folder();
        if (auto bytes = read_file(dir / "world-land.bin", kMaxLandBytes); !bytes) {
            std::fprintf(stderr, "(map: no world land: %s)\n", bytes.error().c_str());
        } else if (auto land = decode_land(*bytes); !land) {
            std::fprintf(stderr, "(map: world land refused: %s)\n", land.error().c_str());
        } else {
            d->land = std::move(*land);
        }
        if (auto text = read_file(dir / "italy-places.tsv", kMaxPlacesBytes); !text) {
            std::fprintf(stderr, "(map: no places: %s)\n", text.error().c_str());
        } else if (auto places = decode_places(*text); !places) {
            std::fprintf(stderr, "(map: places refused: %s)\n", places.error().c_str());
        } else {
            d->places = std::move(*places);
        }
        return std::shared_ptr<const MapData>(std::move(d));
    }();
    return data;
}

}  // namespace platform::geo
