// A map view: a display node that draws a street map (the sea, the land, province and region
// borders, a grid of meridians and parallels) centred on a position with a span, moves to a new
// region with an animation, and marks the user's position once a location request found it. Views
// of a degree or more add the land of the whole world and the provincial capitals, dots named where
// their names fit; narrower views name the province and the region under the user's dot. The map is
// painted in software at the device's pixels and painted again only when what it shows changed;
// the names are text drawn over it, laid out afresh each frame from the same camera. The standard
// (street) type is the only one it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/display/node.h"
#include "platform/display/stage.h"
#include "platform/geo/map_data.h"
#include "platform/geo/position_services.h"
#include "platform/geo/projection.h"

namespace platform::geo {

enum class MapType { Standard };

// A name drawn over the map, in the view's units from its top-left corner.
struct MapLabel {
    std::string text;
    TextStyle style;
    Rect rect;
};

class MapView final : public Node {
  public:
    static constexpr int64_t kMoveMs = 600;
    // The most pixels a frame of a move is painted at.
    static constexpr size_t kMovingPixels = size_t{320} * 1000;
    // What a new map shows until it is told otherwise.
    static constexpr Span kDefaultSpan{8, 8};
    // Views at least this many degrees of longitude wide are the wide ones: the world's land, the
    // capitals; narrower ones name what lies under the user.
    static constexpr double kWideSpanDeg = 1.0;

    MapView(EventLoop& loop, Stage& stage, PositionServices& services, float w, float h);

    std::string_view type() const override { return "map"; }
    // The region the map shows or moves to: "LAT,LON SPAN_LAT×SPAN_LON", four decimals; with
    // "user LAT,LON" after it once the user's position is marked.
    std::optional<std::string> text_value() const override;
    void draw(Painter& painter, const Transform& world) const override;

    MapType map_type() const { return MapType::Standard; }
    void set_map_type(MapType) {}

    // Centres the map on the position, keeping the span.
    void set_center(LatLon center);
    // Shows the region, moving there over kMoveMs when animated; a region that is not a number
    // changes nothing.
    void set_region(MapRegion region, bool animated);
    // The region asked for last (where an animation ends).
    MapRegion region() const { return target_; }
    // What the view shows at this moment.
    Camera camera() const { return camera_; }
    bool moving() const { return moving_; }
    // The names drawn over the map as it shows now.
    std::vector<MapLabel> labels() const;

    // Asks the device for its position; the answer comes later on the event thread, and a found
    // position is marked on the map. Answers for a map that is gone are dropped.
    void request_location(std::function<void(const LocationAnswer&)> done);
    // Asks for the address of a position, likewise.
    void nearest_address(LatLon position, std::function<void(const AddressAnswer&)> done);
    std::optional<LatLon> user_location() const { return user_; }
    // Drops the answers still awaited: their callbacks will not run.
    void cancel_requests() { pending_.clear(); }

  private:
    struct Outline {
        std::vector<MercatorPoint> points;
        const Ring* ring;
        double min_x, max_x, min_y, max_y;
    };
    void changed();
    void paint(PixelBuffer& buffer) const;
    void prepare();
    uint64_t keep(PositionServices::Ticket ticket);

    EventLoop& loop_;
    Stage& stage_;
    PositionServices& services_;
    uint64_t key_;
    uint64_t version_ = 1;
    MapRegion target_;
    Camera camera_;
    bool moving_ = false;
    uint64_t move_generation_ = 0;
    std::optional<LatLon> user_;
    std::shared_ptr<const ReverseGeocoder> data_;
    std::shared_ptr<const MapData> map_data_;
    std::vector<Outline> outlines_;
    std::map<uint64_t, PositionServices::Ticket> pending_;
    uint64_t next_request_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The spacing of grid lines, in degrees, for a view spanning span degrees: a round step giving
// about four to ten lines.
double grid_step(double span);

// A generous width of a line of text, in units, for placing names where they fit without measuring
// them: every character counted at an advance above DejaVu Sans's average for names (0.66 em
// regular, 0.72 em bold), so a placed name keeps clear of the next.
float label_width(std::string_view text, const TextStyle& style);

}  // namespace platform::geo
