// The map view: what it paints far from the data and over Italy, when it paints again, its
// animated moves, and the answers of the position services it passes on (later, on the loop, and
// never to a map that is gone).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/display/stage.h"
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
    void text_line(const std::string&, const platform::TextStyle&, const platform::Rect&,
                   float) override {}
    void push_clip(const platform::Rect&) override {}
    void pop_clip() override {}
    void push_mask(const std::string&, const platform::Rect&, platform::MaskMode) override {}
    void pop_mask() override {}
    // Keeps one picture per key and calls paint only when the version or the size differs from the
    // kept one, so paints counts real repaints. The pixel limit is noted even when the picture is
    // reused, but never applied: the canvas keeps its full size.
    void canvas(uint64_t key, uint64_t version, const platform::Rect& r,
                const std::function<void(platform::PixelBuffer&)>& paint, float,
                size_t max_pixels) override {
        last_max_pixels = max_pixels;
        const int w = static_cast<int>(r.w * 2), h = static_cast<int>(r.h * 2);
        auto& c = canvases[key];
        if (c.version == version && c.w == w && c.h == h && c.painted) return;
        // Pixels start at zero, alpha included, so one that paint leaves out shows up as not
        // opaque. The buffer points into this vector and has to be made after the assignment.
        c = {version, w, h, true, std::vector<uint32_t>(static_cast<size_t>(w * h), 0u)};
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

    // Needs a draw before it, as begin() of an empty map has no value to give.
    const Canvas& only() const { return canvases.begin()->second; }
    // Takes pixels, not units, and does not check the range: unit (150, 110) is pixel (300, 220).
    uint32_t at(int x, int y) const {
        const auto& c = only();
        return c.pixels[static_cast<size_t>(y * c.w + x)];
    }
    // How many pixels are of exactly this colour.
    size_t count(Color c) const {
        // Packed as 0xAARRGGBB with full alpha, whatever c.a says: kSea gives 0xFFAAD3DF. Blended
        // pixels at the edge of a line or a shape do not match and are not counted.
        const uint32_t want = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        size_t n = 0;
        for (uint32_t p : only().pixels) n += p == want;
        return n;
    }
};

// The counts compare exactly, so these have to equal the colours the map paints with.
constexpr Color kSea{170, 211, 223, 255};
constexpr Color kLand{242, 239, 233, 255};
constexpr Color kRegionBorder{150, 120, 150, 255};
constexpr Color kDot{30, 110, 230, 255};

// The members depend on one another in the order they are declared: the loop on the clock, the
// services on the loop and the device, the map on loop, stage and services. Destruction runs the
// other way, so the map goes before what it was built with.
class Map : public ::testing::Test {
  protected:
    void draw() { map->draw(painter, platform::Transform{}.child(map->x, map->y, 1, 1, 1)); }
    // Moves the clock on in steps of the loop's own deadlines.
    void advance(int64_t ms) {
        // Stops at each deadline on the way, so an animation gets its steps instead of one jump to
        // the end. An overdue deadline must not turn the clock back, hence the max; those after
        // the target stay waiting. The last run_due() serves whatever is due at the target itself.
        const int64_t target = clock.now_ms() + ms;
        while (auto next = loop.next_deadline()) {
            if (*next > target) break;
            clock.set(std::max(*next, clock.now_ms()));
            loop.run_due();
        }
        clock.set(target);
        loop.run_due();
    }

    platform::VirtualClock clock{1'000'000};
    platform::EventLoop loop{clock};
    platform::Stage stage;
    GeoDevice device{{RESPIRELLO_GEO_DATA, "Italia", "IT"}, LatLon{45.4642, 9.19}};
    PositionServices services{loop, device};
    std::shared_ptr<MapView> map = [this] {
        auto m = std::make_shared<MapView>(loop, stage, services, 300, 220);
        m->set_top_left(10, 20);
        return m;
    }();
    MemoryPainter painter;
};

TEST_F(Map, FarFromTheDataItShowsTheSeaAndAGridAndNoLand) {
    map->set_center({37.331692, -122.030456});
    draw();
    ASSERT_EQ(painter.paints, 1);
    const auto& c = painter.only();
    EXPECT_EQ(c.w, 600);
    EXPECT_EQ(c.h, 440);
    const size_t sea = painter.count(kSea);
    // The open sea fills over half of the picture, but not all of it.
    EXPECT_GT(sea, c.pixels.size() / 2);
    EXPECT_LT(sea, c.pixels.size());  // the grid lines are the rest
    EXPECT_EQ(painter.count(kLand), 0u);
    for (uint32_t p : c.pixels) ASSERT_EQ(p >> 24, 0xFFu);  // every pixel painted, opaque
}

TEST_F(Map, OverItalyItShowsLandSeaAndRegionBorders) {
    map->set_region({{42.0, 12.5}, {11, 11}}, false);
    draw();
    EXPECT_GT(painter.count(kLand), 20000u);
    EXPECT_GT(painter.count(kSea), 20000u);
    EXPECT_GT(painter.count(kRegionBorder), 200u);
    // Milan is land, the middle of the Tyrrhenian is sea.
    const Camera cam = map->camera();
    auto pixel = [&](LatLon p) {
        // to_view() is given the map's own size and answers in units, so the position is doubled
        // to reach the painter's pixels.
        const ViewPoint v = to_view(cam, 300, 220, p);
        return painter.at(static_cast<int>(v.x * 2), static_cast<int>(v.y * 2));
    };
    EXPECT_EQ(pixel({45.4642, 9.19}), 0xFFF2EFE9u);
    EXPECT_EQ(pixel({39.5, 12.0}), 0xFFAAD3DFu);
}

// The second draw has to hand over the same key, version and size, or canvas() would paint again.
// After the centre moves the size is unchanged, so only a new version or key can bring the second
// paint; the stage must also have been marked dirty.
TEST_F(Map, ItPaintsAgainOnlyWhenWhatItShowsChanged) {
    draw();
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
    // During a move region() already answers with the destination, while camera() gives the place
    // reached so far.
    EXPECT_NEAR(map->region().center.lat, 45.4642, 1e-9);  // where it is going
    advance(MapView::kMoveMs / 2);
    draw();
    EXPECT_EQ(painter.last_max_pixels, MapView::kMovingPixels);  // coarser while it moves
    const Camera half = map->camera();
    const Camera end = fit(milan, 300, 220);
    EXPECT_TRUE(map->moving());
    // Halfway the scale must still be more than 1% off its final value, which shows that the move
    // did not jump there at once.
    EXPECT_GT(std::abs(half.scale - end.scale), end.scale * 0.01);
    // Half of the move was left, so a whole kMoveMs more goes well past its end.
    advance(MapView::kMoveMs);
    EXPECT_FALSE(map->moving());
    // Compared to the last few bits: the final step has to land on what fit() gives, not merely
    // close to it.
    EXPECT_DOUBLE_EQ(map->camera().scale, end.scale);
    EXPECT_DOUBLE_EQ(map->camera().center.x, end.center.x);
    // A finished move must also let go of the loop, which would otherwise go on animating a still
    // map.
    EXPECT_FALSE(loop.animating());
    draw();
    EXPECT_EQ(painter.last_max_pixels, 0u);  // sharp at rest
}

TEST_F(Map, ANewerMoveTakesOverFromOneUnderWay) {
    map->set_region({{45.4642, 9.19}, {0.01, 0.01}}, true);
    advance(100);
    const MapRegion rome{{41.9028, 12.4964}, {0.05, 0.05}};
    // Milan's move is 100 ms old when Rome is asked for. The wait then outlasts both, so a first
    // move still alive would show in the final scale or keep the loop animating.
    map->set_region(rome, true);
    advance(MapView::kMoveMs + 100);
    EXPECT_DOUBLE_EQ(map->camera().scale, fit(rome, 300, 220).scale);
    EXPECT_FALSE(loop.animating());
}

TEST_F(Map, ALocationIsAnsweredLaterOnTheLoopAndMarkedOnTheMap) {
    std::vector<LocationAnswer> heard;
    map->request_location([&](const LocationAnswer& a) { heard.push_back(a); });
    EXPECT_TRUE(heard.empty());  // not while asking
    // No time has to pass: the answer is already due at the present clock time.
    loop.run_due();
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].position);
    EXPECT_DOUBLE_EQ(heard[0].position->lat, 45.4642);
    ASSERT_TRUE(map->user_location());
    map->set_region({*heard[0].position, {0.01, 0.01}}, false);
    draw();
    // The map is centred on the position just heard, and its middle, (150, 110) in units, is pixel
    // (300, 220). The value is kDot packed.
    EXPECT_EQ(painter.at(300, 220), 0xFF1E6EE6u);  // the dot, at the centre
    EXPECT_GT(painter.count(kDot), 100u);
}

TEST_F(Map, NoLocationIsAnErrorAndMarksNothing) {
    device.set_position(std::nullopt);
    std::vector<LocationAnswer> heard;
    map->request_location([&](const LocationAnswer& a) { heard.push_back(a); });
    loop.run_due();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].position);
    EXPECT_FALSE(heard[0].error.empty());
    EXPECT_FALSE(map->user_location());
}

TEST_F(Map, TheNextAddressCanBeMadeToFailOnceWithAGivenText) {
    std::vector<AddressAnswer> heard;
    // The failure is used up by the first request, and the answers come in the order asked, so the
    // second one gets a real address.
    device.fail_next_geocode("Servizio assente");
    map->nearest_address({44.4949, 11.3426}, [&](const AddressAnswer& a) { heard.push_back(a); });
    map->nearest_address({44.4949, 11.3426}, [&](const AddressAnswer& a) { heard.push_back(a); });
    loop.run_due();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0].address);
    EXPECT_EQ(heard[0].error, "Servizio assente");
    ASSERT_TRUE(heard[1].address);
    EXPECT_EQ(heard[1].address->region, "Emilia-Romagna");
}

TEST_F(Map, AnswersForAMapThatIsGoneAreDropped) {
    int heard = 0;
    map->request_location([&](const LocationAnswer&) { ++heard; });
    map->nearest_address({45, 9}, [&](const AddressAnswer&) { ++heard; });
    map->set_region({{45, 9}, {1, 1}}, true);
    // Two answers and an animated move are pending when the fixture lets go of the map. The loop
    // then runs for a second and must neither call back nor keep animating.
    map.reset();
    advance(1000);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(loop.animating());
}

TEST(MapData, WithoutBoundaryDataTheMapStillShowsSeaAndGridAndGeocodingSaysWhy) {
    platform::VirtualClock clock{0};
    platform::EventLoop loop{clock};
    platform::Stage stage;
    // The path leads to no file, so there are no boundaries to paint or to look an address up in.
    // The map must still be built and drawn: 100 by 100 units give 40,000 pixels, of which over
    // 1,000 have to be sea.
    GeoDevice device{{"/nonexistent/boundaries.geojson", "Italia", "IT"}, LatLon{45, 9}};
    PositionServices services{loop, device};
    MapView map(loop, stage, services, 100, 100);
    map.set_region({{42, 12.5}, {11, 11}}, false);
    MemoryPainter painter;
    map.draw(painter, platform::Transform{});
    EXPECT_GT(painter.count(kSea), 1000u);
    EXPECT_EQ(painter.count(kLand), 0u);
    std::string error;
    map.nearest_address({45, 9}, [&](const AddressAnswer& a) { error = a.error; });
    loop.run_due();
    EXPECT_NE(error.find("not available"), std::string::npos) << error;
}

}  // namespace
}  // namespace geo_test
