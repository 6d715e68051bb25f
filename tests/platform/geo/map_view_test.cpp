// The map view: what it paints at its first centre (California's coast) and over Italy (land,
// boundary lines, capitals, the names under the user), when it paints again, its animated moves,
// the answers of the position services it passes on (later, on the loop, and never to a map that is
// gone), and the map data's decoders refusing damaged files.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/core/folders.h"
#include "platform/display/stage.h"
#include "platform/geo/map_data.h"
#include "platform/geo/map_view.h"
#include "platform/geo/position_services.h"

namespace geo_test {
namespace {

using namespace platform::geo;
using platform::Color;

// Paints canvases into memory at two pixels a unit; everything else is left out.
class MemoryPainter final : public platform::Painter {
  public:
    void gradient(const platform::Rect&, Color, Color, float) override {}
    void image(const std::string&, const platform::Rect&, float) override {}
    // Keeps the line with its style and rectangle, so a test can ask what was written and where.
    // The rectangle arrives already placed on the stage: draw() hands the map a transform moved to
    // its corner.
    void text_line(const std::string& line, const platform::TextStyle& style,
                   const platform::Rect& r, float) override {
        texts.push_back({line, style, r});
    }
    void push_clip(const platform::Rect&) override {}
    void pop_clip() override {}
    void push_mask(const std::string&, const platform::Rect&, platform::MaskMode) override {}
    void pop_mask() override {}
    // Stands in for a caching painter. The paint callback runs again only if the key is new or its
    // version or size in pixels changed, so the number of paints tells whether the map changed its
    // canvas version.
    void canvas(uint64_t key, uint64_t version, const platform::Rect& r,
                const std::function<void(platform::PixelBuffer&)>& paint, float,
                size_t max_pixels) override {
        // Noted before the early return below, so a draw answered from the cache still shows which
        // limit the map asked for.
        last_max_pixels = max_pixels;
        const int w = static_cast<int>(r.w * 2), h = static_cast<int>(r.h * 2);
        auto& c = canvases[key];
        // The painted flag matters for a fresh entry: its version starts at 0, which could equal
        // the version the map passes on its first draw.
        if (c.version == version && c.w == w && c.h == h && c.painted) return;
        // The buffer starts as zeros, that is with alpha 0, so a pixel the map leaves out can be
        // told from an opaque one it painted.
        c = {version, w, h, true, std::vector<uint32_t>(static_cast<size_t>(w * h), 0u)};
        // The last value is the row length in pixels, here equal to the width because rows are
        // packed without padding. at() relies on the same layout.
        platform::PixelBuffer b{c.pixels.data(), w, h, w};
        paint(b);
        ++paints;
    }

    struct Canvas {
        uint64_t version = 0;
        int w = 0, h = 0;
        bool painted = false;
        std::vector<uint32_t> pixels;
    };
    std::map<uint64_t, Canvas> canvases;
    int paints = 0;
    size_t last_max_pixels = 0;
    struct Text {
        std::string line;
        platform::TextStyle style;
        platform::Rect rect;
    };
    // Grows with each draw and is not emptied between them. A test that draws more than once
    // clears it first if it wants the last draw's lines alone.
    std::vector<Text> texts;
    // Gives the first recorded line with exactly this text, or null. The pointer goes into the
    // vector, so it must not be kept across another draw.
    const Text* text(const std::string& line) const {
        for (const auto& t : texts)
            if (t.line == line) return &t;
        return nullptr;
    }

    // For tests with a single map, hence a single key. There must have been a draw before, since
    // an empty map has no first element to read.
    const Canvas& only() const { return canvases.begin()->second; }
    // Takes pixels of the canvas, not units of the view: the map's centre (150, 110) is pixel
    // (300, 220), which in a canvas 600 wide is element 220 * 600 + 300 = 132300.
    uint32_t at(int x, int y) const {
        const auto& c = only();
        return c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)];
    }
    // How many pixels are of exactly this colour.
    size_t count(Color c) const {
        // Pixels are packed as alpha, red, green, blue from the top byte down, so kDot (30, 110,
        // 230) becomes 0xFF1E6EE6. The match is exact: a blended pixel at a soft edge is not
        // counted.
        const uint32_t want = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        size_t n = 0;
        for (uint32_t p : only().pixels) n += p == want;
        return n;
    }
};

// The map data beside the sources, for every map view of these tests.
const bool kMapDataFolder = (set_map_data_folder(RESPIRELLO_MAP_DATA), true);

// The shades the map is expected to paint, compared bit for bit. If the map's palette changes,
// these must change with it, and so must the same colours written as hex in the tests, such as
// 0xFFAAD3DF for the sea.
constexpr Color kSea{170, 211, 223, 255};
constexpr Color kLand{242, 239, 233, 255};
constexpr Color kRegionBorder{150, 120, 150, 255};
constexpr Color kDot{30, 110, 230, 255};
constexpr Color kCapital{70, 60, 70, 255};
constexpr Color kProvinceBorder{180, 165, 170, 255};

// Everything a map needs, on a clock that moves only when a test moves it. The members are built
// in the order they stand and destroyed in reverse, so the map goes before the services, the
// stage, the loop and the clock it was given.
class Map : public ::testing::Test {
  protected:
    // Places the map at its own corner, as a parent on the stage would, so recorded rectangles are
    // in stage units: the map's left edge is at x = 10 and its top at y = 20.
    void draw() { map->draw(painter, platform::Transform{}.child(map->x, map->y, 1, 1, 1)); }
    // Moves the clock on in steps of the loop's own deadlines.
    void advance(int64_t ms) {
        const int64_t target = clock.now_ms() + ms;
        // Running each deadline at its own time lets timers that set further timers, such as the
        // frames of a move, play out one by one instead of all at the end. With deadlines at +16
        // and +32 and a target of +20, the first runs here and the second waits.
        while (auto next = loop.next_deadline()) {
            if (*next > target) break;
            // A deadline may already lie in the past; the maximum keeps the clock from being set
            // back.
            clock.set(std::max(*next, clock.now_ms()));
            loop.run_due();
        }
        // The last stretch has no deadline in it, so the clock is put on the target itself. Later
        // calls then count from there and not from the last timer.
        clock.set(target);
        loop.run_due();
    }

    platform::VirtualClock clock{1'000'000};
    platform::EventLoop loop{clock};
    platform::Stage stage;
    // The device starts at Milan's position, which is what a location request answers until a test
    // sets another or none.
    GeoDevice device{{RESPIRELLO_GEO_DATA, "Italia", "IT"}, LatLon{45.4642, 9.19}};
    PositionServices services{loop, device};
    // Held by a shared pointer so that a test can let the map go while its requests are still
    // waiting. The lambda uses the loop, the stage and the services, so it must stay below them.
    std::shared_ptr<MapView> map = [this] {
        auto m = std::make_shared<MapView>(loop, stage, services, 300, 220);
        m->set_top_left(10, 20);
        return m;
    }();
    MemoryPainter painter;
};

TEST_F(Map, AtTheFirstCentreItShowsCaliforniasCoastLandAndSea) {
    map->set_center({37.331692, -122.030456});
    draw();
    ASSERT_EQ(painter.paints, 1);
    const auto& c = painter.only();
    EXPECT_EQ(c.w, 600);
    EXPECT_EQ(c.h, 440);
    // The canvas has 600 * 440 = 264000 pixels, so each bound asks for about a thirteenth of it:
    // enough to show that both land and sea are filled, without fixing the exact coastline.
    EXPECT_GT(painter.count(kSea), 20000u);
    EXPECT_GT(painter.count(kLand), 20000u);
    const Camera cam = map->camera();
    // Asks the map's own camera where a position falls and doubles the result, because the canvas
    // has two pixels to each unit of the view.
    auto pixel = [&](LatLon p) {
        const ViewPoint v = to_view(cam, 300, 220, p);
        return painter.at(static_cast<int>(v.x * 2), static_cast<int>(v.y * 2));
    };
    EXPECT_EQ(pixel({38.5, -121.5}), 0xFFF2EFE9u);          // Sacramento's valley is land
    EXPECT_EQ(pixel({36.5, -124.5}), 0xFFAAD3DFu);          // the Pacific is sea
    for (uint32_t p : c.pixels) ASSERT_EQ(p >> 24, 0xFFu);  // every pixel painted, opaque
    EXPECT_TRUE(painter.texts.empty());                     // no capital of Italy's there
}

TEST_F(Map, OverItalyItShowsLandSeaAndRegionBorders) {
    map->set_region({{42.0, 12.5}, {11, 11}}, false);
    draw();
    EXPECT_GT(painter.count(kLand), 20000u);
    EXPECT_GT(painter.count(kSea), 20000u);
    EXPECT_GT(painter.count(kRegionBorder), 200u);
    // Sardinia's inland is land, the middle of the Tyrrhenian is sea.
    const Camera cam = map->camera();
    auto pixel = [&](LatLon p) {
        const ViewPoint v = to_view(cam, 300, 220, p);
        return painter.at(static_cast<int>(v.x * 2), static_cast<int>(v.y * 2));
    };
    EXPECT_EQ(pixel({40.3, 8.8}), 0xFFF2EFE9u);
    EXPECT_EQ(pixel({39.5, 12.0}), 0xFFAAD3DFu);
}

TEST_F(Map, WideViewsShowTheCapitalsAsDotsNamedWhereTheNamesFit) {
    map->set_region({{42.0, 12.5}, {11, 11}}, false);
    draw();
    const Camera cam = map->camera();
    const ViewPoint rome = to_view(cam, 300, 220, {41.89193, 12.51133});
    // The dot is painted over land and borders, so the pixel at the capital's own position has the
    // capital's colour exactly.
    EXPECT_EQ(painter.at(static_cast<int>(rome.x * 2), static_cast<int>(rome.y * 2)),
              0xFF463C46u);  // Rome's dot
    EXPECT_GT(painter.count(kCapital), 100u);
    ASSERT_NE(painter.text("Roma"), nullptr);
    EXPECT_EQ(painter.text("Roma")->rect.x + painter.text("Roma")->rect.w / 2,
              static_cast<float>(10 + rome.x));  // centred under its dot
    // The map's rectangle on the stage, in the same units as the recorded texts. Each name must
    // lie wholly inside it.
    const platform::Rect view{10, 20, 300, 220};
    for (size_t i = 0; i < painter.texts.size(); ++i) {
        const auto& a = painter.texts[i].rect;
        EXPECT_TRUE(a.x >= view.x && a.y >= view.y && a.right() <= view.right() &&
                    a.bottom() <= view.bottom())
            << painter.texts[i].line;
        // Compares each name with those before it, so each pair is checked once. The comparisons
        // are strict: two names whose edges just touch do not count as overlapping.
        for (size_t j = 0; j < i; ++j) {
            const auto& b = painter.texts[j].rect;
            EXPECT_FALSE(a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom())
                << painter.texts[i].line << " over " << painter.texts[j].line;
        }
    }
    // Not every one of the hundred capitals fits at this scale.
    EXPECT_LT(painter.texts.size(), 60u);
    // The lower bound keeps the checks above from passing merely because hardly a name was
    // written.
    EXPECT_GT(painter.texts.size(), 10u);
}

TEST_F(Map, StreetViewsNameTheProvinceAndTheRegionUnderTheUser) {
    struct Case {
        LatLon at;
        const char* province;
        const char* region;
    };
    const Case cases[] = {
        {{45.4642, 9.19}, "Milano", "Lombardia"},
        {{44.4949, 11.3426}, "Bologna", "Emilia-Romagna"},
        {{40.8518, 14.2681}, "Napoli", "Campania"},
        {{45.5800, 9.2725}, "Monza e della Brianza", "Lombardia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.province);
        // The order matters: the device gets its position, the map asks for it, and the loop
        // delivers the answer. Until that delivery the map does not know where the user is and
        // names nothing.
        device.set_position(c.at);
        // No callback is needed here; the map still takes note of the position for itself, and the
        // names below depend on that.
        map->request_location(nullptr);
        loop.run_due();
        map->set_region({c.at, {0.01, 0.01}}, false);
        // Drops the names of the case before. Otherwise text() could find an old Lombardia, and
        // the count of two at the end would fail from the second case on.
        painter.texts.clear();
        draw();
        const auto* province = painter.text(c.province);
        const auto* region = painter.text(c.region);
        ASSERT_NE(province, nullptr);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(province->style.font, platform::FontStyle::Bold);
        // Both under the dot at the centre (160, 130), the province first.
        EXPECT_FLOAT_EQ(province->rect.x + province->rect.w / 2, 160);
        // 130 is the map's top, 20, plus half its height, 110, so the name starts below the dot's
        // centre.
        EXPECT_GT(province->rect.y, 130);
        EXPECT_GE(region->rect.y, province->rect.bottom());
        // Just the province and the region: at this scale no capital is named as well.
        EXPECT_EQ(painter.texts.size(), 2u);
    }
}

TEST_F(Map, StreetViewsNameNothingAbroadOrBeforeTheUserIsFound) {
    // The device does have a position here, and it is the very centre of the view. Nothing is
    // named because the map has not yet asked for it.
    map->set_region({{45.4642, 9.19}, {0.01, 0.01}}, false);
    draw();
    EXPECT_TRUE(painter.texts.empty());
    device.set_position(LatLon{47.3769, 8.5417});  // Zurich
    map->request_location(nullptr);
    // Now the map knows the user's position, but it lies in no Italian province. The texts of both
    // draws are still in the painter, so the last check covers the two together.
    loop.run_due();
    map->set_region({{47.3769, 8.5417}, {0.01, 0.01}}, false);
    draw();
    EXPECT_TRUE(painter.texts.empty());
}

TEST_F(Map, StreetViewsShowTheProvinceAndRegionBordersWithinView) {
    // Centred on the middle of an edge of each kind of border of Milan's province.
    const auto data = services.boundaries();
    ASSERT_TRUE(data);
    struct Case {
        EdgeKind kind;
        Color color;
    };
    for (const Case c : {Case{EdgeKind::ProvinceBorder, kProvinceBorder},
                         Case{EdgeKind::RegionBorder, kRegionBorder}}) {
        // Takes the middle of the first fitting edge and not one of its ends, since edges of
        // another kind may meet at an end and be painted over it. Edge i runs from point i to
        // point i + 1, and the ring's last point has no edge of its own.
        std::optional<LatLon> corner;
        for (const auto& prov : data->provinces().provinces) {
            if (prov.code != "MI") continue;
            for (const auto& poly : prov.polygons)
                for (const auto& ring : poly.rings)
                    for (size_t i = 0; i + 1 < ring.points.size() && !corner; ++i)
                        if (ring.edges[i] == c.kind)
                            corner = LatLon{(ring.points[i].lat + ring.points[i + 1].lat) / 2,
                                            (ring.points[i].lon + ring.points[i + 1].lon) / 2};
        }
        // Without an edge of this kind there would be nothing to centre on, so the test stops here
        // and does not read an empty optional.
        ASSERT_TRUE(corner);
        map->set_region({*corner, {0.01, 0.01}}, false);
        draw();
        // The view is centred on this very position, so it comes out at about (150, 110), pixel
        // (300, 220), where the border line must pass.
        const ViewPoint v = to_view(map->camera(), 300, 220, *corner);
        EXPECT_EQ(
            painter.at(static_cast<int>(v.x * 2), static_cast<int>(v.y * 2)),
            0xFF000000u | (uint32_t{c.color.r} << 16) | (uint32_t{c.color.g} << 8) | c.color.b);
        // More than a stroke's width at the centre: the border must run on across the view.
        EXPECT_GT(painter.count(c.color), 300u);
    }
}

TEST_F(Map, ItPaintsAgainOnlyWhenWhatItShowsChanged) {
    draw();
    // The map still hands its canvas to the painter on the second draw, but with the same version
    // and size, so the cached pixels serve.
    draw();
    EXPECT_EQ(painter.paints, 1);
    map->set_center({45, 9});
    draw();
    EXPECT_EQ(painter.paints, 2);
    EXPECT_TRUE(stage.take_dirty());
}

TEST_F(Map, AnAnimatedMoveEndsExactlyOnTheRegionAskedFor) {
    map->set_center({37.331692, -122.030456});
    const MapRegion milan{{45.4642, 9.19}, {0.01, 0.01}};
    map->set_region(milan, true);
    EXPECT_TRUE(map->moving());
    // While a move is under way, region() already tells the destination, whereas camera() tells
    // what is shown at this moment.
    EXPECT_NEAR(map->region().center.lat, 45.4642, 1e-9);  // where it is going
    advance(MapView::kMoveMs / 2);
    draw();
    EXPECT_EQ(painter.last_max_pixels, MapView::kMovingPixels);  // coarser while it moves
    const Camera half = map->camera();
    const Camera end = fit(milan, 300, 220);
    EXPECT_TRUE(map->moving());
    // Shows that the camera is really between the two regions: a map that had jumped straight to
    // the end would differ by nothing.
    EXPECT_GT(std::abs(half.scale - end.scale), end.scale * 0.01);
    // With the half already gone this is one and a half times the move's length, so the move must
    // be over whatever the timing of its last frame.
    advance(MapView::kMoveMs);
    EXPECT_FALSE(map->moving());
    // Compared almost to the last bit, because the move must finish on the fitted camera itself
    // and not on an interpolated value close to it.
    EXPECT_DOUBLE_EQ(map->camera().scale, end.scale);
    EXPECT_DOUBLE_EQ(map->camera().center.x, end.center.x);
    // A move that has ended must let go of the loop's animation, or the loop would go on waking
    // for frames that change nothing.
    EXPECT_FALSE(loop.animating());
    draw();
    EXPECT_EQ(painter.last_max_pixels, 0u);  // sharp at rest
}

TEST_F(Map, ANewerMoveTakesOverFromOneUnderWay) {
    map->set_region({{45.4642, 9.19}, {0.01, 0.01}}, true);
    advance(100);
    const MapRegion rome{{41.9028, 12.4964}, {0.05, 0.05}};
    map->set_region(rome, true);
    // Long enough for both moves to have run out. Had the first one kept going, it could have set
    // Milan's scale, for a span of 0.01 degrees, over Rome's for 0.05.
    advance(MapView::kMoveMs + 100);
    EXPECT_DOUBLE_EQ(map->camera().scale, fit(rome, 300, 220).scale);
    EXPECT_FALSE(loop.animating());
}

TEST_F(Map, ALocationIsAnsweredLaterOnTheLoopAndMarkedOnTheMap) {
    std::vector<LocationAnswer> heard;
    map->request_location([&](const LocationAnswer& a) { heard.push_back(a); });
    // The answer comes from the loop and never from inside the call, so a caller can finish its
    // own work before it hears anything.
    EXPECT_TRUE(heard.empty());  // not while asking
    loop.run_due();
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0]);
    EXPECT_DOUBLE_EQ(heard[0]->lat, 45.4642);
    ASSERT_TRUE(map->user_location());
    map->set_region({*heard[0], {0.01, 0.01}}, false);
    draw();
    EXPECT_EQ(painter.at(300, 220), 0xFF1E6EE6u);  // the dot, at the centre
    EXPECT_GT(painter.count(kDot), 100u);
}

TEST_F(Map, NoLocationIsAnErrorAndMarksNothing) {
    device.set_position(std::nullopt);
    std::vector<LocationAnswer> heard;
    map->request_location([&](const LocationAnswer& a) { heard.push_back(a); });
    loop.run_due();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0]);
    // The error must carry a text, so that whoever asked has something to show.
    EXPECT_FALSE(heard[0].error().empty());
    EXPECT_FALSE(map->user_location());
}

TEST_F(Map, TheNextAddressCanBeMadeToFailOnceWithAGivenText) {
    std::vector<AddressAnswer> heard;
    // Arms one failure. The two equal questions below are answered in the order they were asked,
    // so the first takes the failure and the second gets the real address.
    device.fail_next_geocode("Servizio assente");
    map->nearest_address({44.4949, 11.3426}, [&](const AddressAnswer& a) { heard.push_back(a); });
    map->nearest_address({44.4949, 11.3426}, [&](const AddressAnswer& a) { heard.push_back(a); });
    loop.run_due();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0]);
    EXPECT_EQ(heard[0].error(), "Servizio assente");
    ASSERT_TRUE(heard[1]);
    EXPECT_EQ(heard[1]->region, "Emilia-Romagna");
}

TEST_F(Map, AnswersForAMapThatIsGoneAreDropped) {
    int heard = 0;
    map->request_location([&](const LocationAnswer&) { ++heard; });
    map->nearest_address({45, 9}, [&](const AddressAnswer&) { ++heard; });
    map->set_region({{45, 9}, {1, 1}}, true);
    // Two answers and a move are pending at this point. Letting the map go must cancel them all,
    // since their callbacks would otherwise reach a destroyed object once the loop runs.
    map.reset();
    advance(1000);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(loop.animating());
}

TEST(MapData, WithoutBoundaryDataTheMapStillShowsTheWorldsLandAndGeocodingSaysWhy) {
    platform::VirtualClock clock{0};
    platform::EventLoop loop{clock};
    platform::Stage stage;
    // A path that cannot be read, so the services have no provinces. That is why this test builds
    // its own device and does not use the fixture.
    GeoDevice device{{"/nonexistent/boundaries.geojson", "Italia", "IT"}, LatLon{45, 9}};
    PositionServices services{loop, device};
    MapView map(loop, stage, services, 100, 100);
    map.set_region({{42, 12.5}, {11, 11}}, false);
    MemoryPainter painter;
    map.draw(painter, platform::Transform{});
    // This view is 100 units square, 40000 pixels, hence the lower bounds.
    EXPECT_GT(painter.count(kSea), 1000u);
    EXPECT_GT(painter.count(kLand), 1000u);  // the world's coastline, without Italy's borders
    EXPECT_EQ(painter.count(kRegionBorder), 0u);
    std::string error;
    // The answer still arrives on the loop, as an error. The local string is captured by
    // reference, and the loop is run before it goes out of scope.
    map.nearest_address({45, 9}, [&](const AddressAnswer& a) { error = a.error(); });
    loop.run_due();
    EXPECT_NE(error.find("not available"), std::string::npos) << error;
}

TEST(MapData, TheShippedFilesDecode) {
    const auto land_bytes =
        platform::read_file(std::string(RESPIRELLO_MAP_DATA) + "/world-land.bin", kMaxLandBytes);
    ASSERT_TRUE(land_bytes) << land_bytes.error();
    const auto land = decode_land(*land_bytes);
    ASSERT_TRUE(land) << land.error();
    EXPECT_EQ(land->size(), 1416u);
    const auto text = platform::read_file(std::string(RESPIRELLO_MAP_DATA) + "/italy-places.tsv",
                                          kMaxPlacesBytes);
    ASSERT_TRUE(text) << text.error();
    const auto places = decode_places(*text);
    ASSERT_TRUE(places) << places.error();
    EXPECT_EQ(places->size(), 110u);
    // Only the places are needed for a lookup by code, so the land is left empty.
    MapData data{{}, *places};
    ASSERT_NE(data.place("MB"), nullptr);
    EXPECT_EQ(data.place("MB")->capital, "Monza");
    EXPECT_FALSE(data.place("OG")->capital_at);  // a former province, no capital
}

// Builds a land file byte by byte: eight characters of signature, the number of rings, the number
// of points, the points in each ring, then two numbers per point. The last two arguments replace
// the counts in the header, so that a file can contradict its contents; UINT32_MAX means the true
// count.
std::string land_file(const std::vector<uint32_t>& counts, const std::vector<int32_t>& coords,
                      uint32_t rings = UINT32_MAX, uint32_t points = UINT32_MAX) {
    std::string out = "RSPLAND1";
    auto put = [&](uint32_t v) {
        // Lowest byte first, whatever the machine: 1416, which is 0x588, is written as 88 05 00
        // 00.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(rings == UINT32_MAX ? static_cast<uint32_t>(counts.size()) : rings);
    put(points == UINT32_MAX ? static_cast<uint32_t>(coords.size() / 2) : points);
    for (uint32_t c : counts) put(c);
    for (int32_t c : coords) put(static_cast<uint32_t>(c));
    return out;
}

TEST(MapData, ADamagedLandFileIsRefusedWholeSayingWhy) {
    // Four points, the last equal to the first, which closes the ring.
    const std::vector<int32_t> square{0, 0, 0, 100000, 100000, 100000, 0, 0};
    // The undamaged file must pass, so that each refusal below is owed to its damage. It has 8 + 8
    // + 4 + 32 = 52 bytes.
    ASSERT_TRUE(decode_land(land_file({4}, square)));
    struct Case {
        std::string bytes;
        const char* why;
    };
    // Each case gets past the checks before the one it is for. With counts {4, 4} and four points
    // the size is right, 16 + 8 + 32 = 56 bytes, but ring 0 uses up the points and ring 1 is the
    // one refused. Rings and points are numbered from 0. The oversized file has no signature
    // either, so its size must be looked at first.
    const Case cases[] = {
        {"", "not a land file"},
        {"RSPLAND2" + land_file({4}, square).substr(8), "not a land file"},
        {land_file({4}, square).substr(0, 40), "its size does not match its counts"},
        {land_file({4}, square, 1, 5), "its size does not match its counts"},
        {land_file({3}, {0, 0, 0, 1, 1, 1}), "ring 0 out of shape"},
        {land_file({4, 4}, square, 2, 4), "ring 1 out of shape"},
        {land_file({4}, {0, 0, 0, 100000, 9100000, 0, 0, 0}), "point 2 off the globe"},
        {land_file({4}, square, 30000, 4), "more than 20000 rings"},
        {std::string(kMaxLandBytes + 1, 'x'), "larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        const auto land = decode_land(c.bytes);
        EXPECT_FALSE(land) << c.why;
        EXPECT_EQ(land.error(), c.why);
    }
}

TEST(MapData, ADamagedPlaceFileIsRefusedWholeSayingWhichLine) {
    // A good file to start from: a comment line, a province with its capital, and one whose
    // capital and position are all empty, which is allowed.
    ASSERT_TRUE(decode_places("# head\nMI\tMilano\tMilano\t45.46\t9.19\nOG\tOgliastra\t\t\t\n"));
    struct Case {
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"MI\tMilano\tMilano\t45.46\n", "line 1: not five fields"},
        {"MI\tMilano\tMilano\t45.46\t9.19\tx\n", "line 1: not five fields"},
        {"\nmi\tMilano\tMilano\t45.46\t9.19\n", "line 2: not a province code"},
        {"MI\t\tMilano\t45.46\t9.19\n", "line 1: a name out of shape"},
        {"MI\tMil\xff\tMilano\t45.46\t9.19\n", "line 1: a name out of shape"},
        {"MI\tMilano\tMilano\t95\t9.19\n", "line 1: a capital without a position on the globe"},
        {"MI\tMilano\tMilano\t45.46\t9.19x\n", "line 1: a capital without a position on the globe"},
        {"MI\tMilano\t\t45.46\t9.19\n", "line 1: a capital without a position on the globe"},
        {"MI\tMilano\tMilano\tnan\t9.19\n", "line 1: a capital without a position on the globe"},
        {std::string(kMaxPlacesBytes + 1, '#'), "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        const auto places = decode_places(c.text);
        EXPECT_FALSE(places) << c.why;
        EXPECT_EQ(places.error(), c.why);
    }
    std::string many;
    // The comparison includes kMaxPlaces itself, so there is one line too many, and that line is
    // the one named. The code is the same on every line, yet the reason given is the number of
    // lines.
    for (size_t i = 0; i <= kMaxPlaces; ++i) many += "AB\tX\t\t\t\n";
    const auto refused = decode_places(many);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "line 1001: more than 1000 provinces");
}

}  // namespace
}  // namespace geo_test
