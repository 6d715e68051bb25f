/*
 * Shows a map of provinces and world land that can jump or glide to a region. The constructor
 * projects the boundary rings once; set_region moves camera_ towards target_, and each change of
 * the picture goes through changed(), which raises the version that draw() hands to the painter's
 * canvas. paint() then builds the frame with a FramePainter: shapes are gathered in the rasteriser
 * and a composite lays them down in one colour, so the order of calls is the order of the layers.
 * The names are not part of that picture; labels() places them anew for each draw.
 */
#include "platform/geo/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/geo/raster.h"

namespace platform::geo {

namespace {

// The street map's colours.
constexpr Color kSea{170, 211, 223, 255};
constexpr Color kGrid{120, 170, 190, 110};
constexpr Color kLand{242, 239, 233, 255};
constexpr Color kGridOnLand{200, 190, 175, 70};
constexpr Color kCoast{120, 160, 180, 255};
constexpr Color kProvinceBorder{180, 165, 170, 255};
constexpr Color kRegionBorder{150, 120, 150, 255};
constexpr Color kHalo{40, 120, 230, 50};
constexpr Color kRing{255, 255, 255, 255};
constexpr Color kDot{30, 110, 230, 255};
constexpr Color kCapital{70, 60, 70, 255};
constexpr Color kCapitalRing{255, 255, 255, 230};
constexpr Color kName{50, 45, 55, 255};
constexpr float kCapitalNameSize = 10, kProvinceNameSize = 12, kRegionNameSize = 11;
// A line's height for a font size, and the clearance kept around the user's dot.
constexpr float kLineHeight = 1.25f;
// Half the side of the square kept free of names: 8 covers the white ring of radius 7 that
// user_mark draws, though not its halo of 14.
constexpr double kUserClear = 8;

// Gives each view a number of its own, from 1 up, by which the painter's canvas is told one map
// from another.
uint64_t next_key() {
    static uint64_t key = 0;
    return ++key;
}

// Takes off the nearest whole turn of the world, leaving a distance from -0.5 up to but not
// including 0.5: 0.9 to the east becomes 0.1 to the west.
double wrap_unit(double dx) {
    return dx - std::floor(dx + 0.5);
}

// Slow at both ends and fast between, for t from 0 to 1: 0.25 gives 0.0625 and 0.75 gives 0.9375.
// The two halves meet at 0.5.
double ease(double t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// Counts the bytes that do not continue a UTF-8 sequence, so "Forlì", six bytes long, counts as 5.
size_t code_points(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

// An estimate from the number of characters, with no font measured: "Roma" in bold at size 12 is
// taken as 4 * 12 * 0.72 = 34.56 wide.
float label_width(std::string_view text, const TextStyle& style) {
    const float em = style.font == FontStyle::Bold ? 0.72f : 0.66f;
    return static_cast<float>(code_points(text)) * style.size * em;
}

// The finest step that cuts the span into at most ten parts: for 7 degrees 0.5 would give 14, so
// the step is 1.
double grid_step(double span) {
    static constexpr double kSteps[] = {
        0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
        0.1,     0.2,     0.5,     1,      2,      5,      10,    15,    30,    45,   90};
    // Written as a negation so that a NaN span ends here too.
    if (!(span > 0)) return 90;
    for (double s : kSteps)
        if (span / s <= 10) return s;
    return 90;
}

MapView::MapView(EventLoop& loop, Stage& stage, PositionServices& services, float w, float h)
    : loop_(loop), stage_(stage), services_(services), key_(next_key()) {
    width = w;
    height = h;
    // A first region, so that the camera is usable before anyone calls set_region; fit needs the
    // width and height set above.
    target_ = MapRegion{{0, 0}, kDefaultSpan};
    camera_ = fit(target_, width, height);
    prepare();
}

// Projects the boundary rings once, so that a frame has no trigonometry to do for them. Without
// boundary data outlines_ stays empty and the map makes do with the world's land. The first view
// built triggers the reading of the map data, so its folder must be set by then.
void MapView::prepare() {
    map_data_ = map_data();
    data_ = services_.boundaries();
    if (!data_) return;
    for (const auto& prov : data_->provinces().provinces) {
        for (const auto& poly : prov.polygons) {
            for (const auto& ring : poly.rings) {
                // The box starts inside out, minimum 1 and maximum 0, so the first point within
                // the unit square sets both ends. The outline points at the ring inside data_,
                // which therefore has to be kept as long as outlines_.
                Outline o{{}, &ring, 1, 0, 1, 0};
                o.points.reserve(ring.points.size());
                for (const auto& p : ring.points) {
                    const MercatorPoint m = to_mercator({p.lat, p.lon});
                    // One projected point for each source point, in the same order: paint() looks
                    // up a segment's kind in the ring by the index of its end point.
                    o.points.push_back(m);
                    o.min_x = std::min(o.min_x, m.x);
                    o.max_x = std::max(o.max_x, m.x);
                    o.min_y = std::min(o.min_y, m.y);
                    o.max_y = std::max(o.max_y, m.y);
                }
                outlines_.push_back(std::move(o));
            }
        }
    }
}

// Reports target_, not camera_, so during a move the text already gives the place the map is
// heading for.
std::optional<std::string> MapView::text_value() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f %.4f×%.4f", target_.center.lat, target_.center.lon,
                  target_.span.lat_delta, target_.span.lon_delta);
    std::string s = buf;
    if (user_) {
        std::snprintf(buf, sizeof buf, " user %.4f,%.4f", user_->lat, user_->lon);
        s += buf;
    }
    return s;
}

// Has to follow any change to what paint() reads, such as camera_ or user_: the new version tells
// the canvas that the picture differs, and the mark on the stage asks for a frame.
void MapView::changed() {
    ++version_;
    stage_.mark_dirty();
}

// Keeps the span of the target, not the one a move happens to show at this moment.
void MapView::set_center(LatLon center) {
    set_region({center, target_.span}, false);
}

void MapView::set_region(MapRegion region, bool animated) {
    // A refused region leaves everything as it is, including a move under way.
    if (!sanitise(region)) return;
    target_ = region;
    const Camera to = fit(region, width, height);
    // Raised for a jump as well as for a glide; otherwise an older animation would overwrite
    // camera_ at its next frame.
    ++move_generation_;
    if (!animated) {
        camera_ = to;
        moving_ = false;
        changed();
        return;
    }
    moving_ = true;
    // Starts from the camera as it stands, so a move that replaces another carries on from where
    // the map is seen.
    const Camera from = camera_;
    const uint64_t generation = move_generation_;
    // The callback holds a bare this, so it must find alive_ still there before it reads any
    // member.
    std::weak_ptr<bool> alive = alive_;
    // The clock starts at the first frame, not at this call, so a late first frame does not skip
    // the beginning. The value is shared because the callback cannot change what it captured by
    // copy.
    auto start = std::make_shared<int64_t>(-1);
    loop_.animate([this, alive, generation, from, to, start](int64_t now) {
        // A map that went away, or a newer move, ends this one.
        if (alive.expired() || generation != move_generation_) return false;
        if (*start < 0) *start = now;
        const double t =
            std::min(1.0, static_cast<double>(now - *start) / static_cast<double>(kMoveMs));
        camera_ = interpolate(from, to, ease(t));
        // Sets the exact end, free of rounding, and clears moving_ before changed(), so that the
        // last frame is painted without the pixel limit.
        if (t >= 1) {
            camera_ = to;
            moving_ = false;
        }
        changed();
        return t < 1;
    });
    changed();
}

// Files the ticket under next_request_. The callers read that number beforehand, since their
// callback needs it before the ticket exists, so no other request may be filed in between.
uint64_t MapView::keep(PositionServices::Ticket ticket) {
    const uint64_t request = next_request_++;
    pending_[request] = std::move(ticket);
    return request;
}

void MapView::request_location(std::function<void(const LocationAnswer&)> done) {
    const uint64_t request = next_request_;
    keep(services_.locate([this, request, done = std::move(done)](const LocationAnswer& a) {
        // A failed answer keeps the last known position. A good one is stored before done runs, so
        // done finds the map up to date.
        if (a) {
            user_ = *a;
            changed();
        }
        auto self = std::move(pending_[request]);  // held until the callback returns
        pending_.erase(request);
        if (done) done(a);
    }));
}

// Hands the answer on and leaves user_ and the picture alone, so nothing is redrawn.
void MapView::nearest_address(LatLon position, std::function<void(const AddressAnswer&)> done) {
    const uint64_t request = next_request_;
    keep(services_.reverse_geocode(position,
                                   [this, request, done = std::move(done)](const AddressAnswer& a) {
                                       // The entry is gone from pending_ before done runs, so done
                                       // can start another request.
                                       auto self = std::move(pending_[request]);
                                       pending_.erase(request);
                                       if (done) done(a);
                                   }));
}

void MapView::draw(Painter& painter, const Transform& world) const {
    const Rect r = world.map(local_bounds());
    if (r.empty()) return;
    // While it moves the map is painted at fewer pixels on large screens, to keep the frames
    // coming; at rest it is painted sharp again.
    painter.canvas(
        key_, version_, r, [this](PixelBuffer& b) { paint(b); }, world.alpha,
        moving_ ? kMovingPixels : 0);
    // The names, over the picture and within the map.
    const auto names = labels();
    if (names.empty()) return;
    // Label rectangles count from the map's top left corner while world.map counts from the
    // anchor, hence the shift: in a map 400 wide with anchor 0.5, x 10 becomes -190. The clip cuts
    // names that run over the edge.
    painter.push_clip(r);
    for (const auto& l : names)
        painter.text_line(l.text, l.style,
                          world.map({l.rect.x - width * anchor_x, l.rect.y - height * anchor_y,
                                     l.rect.w, l.rect.h}),
                          world.alpha);
    painter.pop_clip();
}

// Works in the view's own units, in order of importance: a name gets its place if it overlaps
// nothing placed earlier, and is dropped otherwise. A narrow view names the province under the
// user, a wide one the capitals.
std::vector<MapLabel> MapView::labels() const {
    std::vector<MapLabel> out;
    if (width <= 0 || height <= 0) return out;
    // Degrees of longitude in view: 400 units at a scale of 800 to the world are half of it, 180
    // degrees. FramePainter::wide() comes to the same figure, so names and land change over
    // together.
    const double span = std::min(360.0, width / camera_.scale * 360);
    std::vector<Rect> taken;
    // Adds one centred name, or returns false and reserves nothing. With must_fit a name that
    // would cross the map's edge is dropped; without it the name stays and draw() clips it.
    auto line = [&](const std::string& text, FontStyle font, float size, double cx, double top,
                    bool must_fit) {
        const TextStyle style{font, size, kName, TextAlign::Center};
        const float w = label_width(text, style), h = size * kLineHeight;
        const Rect rect{static_cast<float>(cx) - w / 2, static_cast<float>(top), w, h};
        if (must_fit &&
            (rect.x < 0 || rect.y < 0 || rect.right() > width || rect.bottom() > height))
            return false;
        for (const auto& t : taken)
            if (overlaps(t, rect)) return false;
        taken.push_back(rect);
        out.push_back({text, style, rect});
        return true;
    };
    // The dot's square is reserved before any name is tried, so no name covers the dot.
    std::optional<ViewPoint> user;
    if (user_) {
        user = to_view(camera_, width, height, *user_);
        taken.push_back({static_cast<float>(user->x - kUserClear),
                         static_cast<float>(user->y - kUserClear), 2 * kUserClear, 2 * kUserClear});
    }
    if (span < kWideSpanDeg) {
        // Under the user's dot: the province and the region it lies in, as the data names them.
        if (!user || !data_) return out;
        const int at = data_->province_at(*user_);
        if (at < 0) return out;
        const auto& province = data_->provinces().provinces[static_cast<size_t>(at)];
        const Place* place = map_data_ ? map_data_->place(province.code) : nullptr;
        const std::string name = place ? place->province : province.code;
        // The first name starts 10 units below the dot's centre and the second 15 lower, one line
        // of size 12 at 1.25.
        const double top = user->y + kUserClear + 2;
        line(name, FontStyle::Bold, kProvinceNameSize, user->x, top, false);
        line(province.region, FontStyle::Regular, kRegionNameSize, user->x,
             top + kProvinceNameSize * kLineHeight, false);
        return out;
    }
    if (!map_data_) return out;
    // The capitals' names where they fit, those nearer the centre first.
    struct Near {
        const Place* place;
        ViewPoint at;
        double distance;
    };
    std::vector<Near> near;
    for (const auto& p : map_data_->places) {
        if (!p.capital_at) continue;
        const ViewPoint v = to_view(camera_, width, height, *p.capital_at);
        if (v.x < 0 || v.y < 0 || v.x > width || v.y > height) continue;
        near.push_back({&p, v, std::hypot(v.x - width / 2, v.y - height / 2)});
    }
    // Nearer capitals claim their space first. The stable sort keeps equally distant ones in the
    // order of the place file.
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    for (const auto& n : near)
        line(n.place->capital, FontStyle::Regular, kCapitalNameSize, n.at.x, n.at.y + 3, true);
    return out;
}

namespace {

// One frame of the map as it is painted: the buffer, its rasteriser, and the camera in the
// buffer's pixels.
class FramePainter {
  public:
    FramePainter(PixelBuffer& buffer, const Camera& camera, double content_width)
        : buffer_(buffer),
          ras_(buffer.width, buffer.height),
          cam_(camera),
          view_w_(buffer.width),
          view_h_(buffer.height),
          px_per_unit_(view_w_ / content_width) {
        // From here on the camera counts in buffer pixels: a view 400 wide in a buffer of 800
        // gives a ratio of 2 and doubles the scale. The ratio relies on view_w_ being declared,
        // and so set, before it.
        cam_.scale *= px_per_unit_;
    }

    double px_per_unit() const { return px_per_unit_; }
    // Wide views draw the world's land too, under Italy's finer provinces; narrow ones only those,
    // as that coastline is a kilometre off here and there.
    bool wide() const {
        return std::min(360.0, view_w_ / cam_.scale * 360) >= MapView::kWideSpanDeg;
    }

    // The whole turns of the world that draw a ring spanning these bounds beside the centre, or
    // nothing when it lies out of view.
    std::optional<double> placed(double min_x, double max_x, double min_y, double max_y) const {
        const double half_w = view_w_ / 2 / cam_.scale, half_h = view_h_ / 2 / cam_.scale;
        const double mid = (min_x + max_x) / 2;
        // The whole turns that bring the middle of the box nearest the centre: with the centre at
        // 0.95 and the middle at 0.05 the offset is 1, and the ring is drawn at 1.05, just east.
        // Latitude has no such turn.
        const double offset = wrap_unit(mid - cam_.center.x) - (mid - cam_.center.x);
        if (max_x + offset < cam_.center.x - half_w || min_x + offset > cam_.center.x + half_w ||
            max_y < cam_.center.y - half_h || min_y > cam_.center.y + half_h)
            return std::nullopt;
        return offset;
    }

    // The grid: meridians and parallels at a round step.
    void grid(Color color) {
        const LatLon nw = from_view(cam_, view_w_, view_h_, {0, 0});
        const LatLon se = from_view(cam_, view_w_, view_h_, {view_w_, view_h_});
        const double lon_span = std::min(360.0, view_w_ / cam_.scale * 360);
        const double lat_span = std::max(1e-9, nw.lat - se.lat);
        const double line = std::max(1.0, px_per_unit_ * 0.75);
        const double lat_step = grid_step(lat_span), lon_step = grid_step(lon_span);
        // Starts at the first multiple of the step inside the view, so lines keep to round degrees
        // as the map moves: from 41.3 with a step of 0.5 the first is 41.5.
        for (double lat = std::ceil(se.lat / lat_step) * lat_step; lat <= nw.lat; lat += lat_step) {
            const double line_y = to_view(cam_, view_w_, view_h_, {lat, 0}).y;
            ras_.stroke(0, line_y, view_w_, line_y, line);
        }
        const double west = from_mercator({cam_.center.x - view_w_ / 2 / cam_.scale, 0}).lon;
        const double first = std::ceil(west / lon_step) * lon_step;
        // One line more than the span needs; those that fall outside the view are skipped below.
        const int count = static_cast<int>(std::min(400.0, lon_span / lon_step + 1));
        for (int i = 0; i <= count; ++i) {
            const double lon = first + i * lon_step;
            const double line_x =
                view_w_ / 2 + wrap_unit((lon + 180) / 360 - cam_.center.x) * cam_.scale;
            if (line_x < -line || line_x > view_w_ + line) continue;
            ras_.stroke(line_x, 0, line_x, view_h_, line);
        }
        composite(color);
    }

    // The ring's edges, for the next fill.
    void add_edges(const std::vector<MercatorPoint>& points, double offset) {
        // Takes a closed ring with at least one point; it adds no closing edge itself.
        ViewPoint a = px(points.front(), offset);
        for (size_t i = 1; i < points.size(); ++i) {
            const ViewPoint c = px(points[i], offset);
            ras_.edge(a.x, a.y, c.x, c.y);
            a = c;
        }
    }

    // Strokes `w` wide the segments of the path that end at a point `keep` takes (by its index)
    // and come near the view.
    template <class Keep>
    void stroke(const std::vector<MercatorPoint>& points, double offset, double w, Keep keep) {
        const double margin = w + 1;
        ViewPoint a = px(points.front(), offset);
        for (size_t i = 1; i < points.size(); ++i) {
            const ViewPoint c = px(points[i], offset);
            // A segment is dropped when both its ends lie beyond the same side, with a margin so
            // that a thick line just outside still shows its edge. One that passes a corner is
            // kept, which costs time but loses nothing.
            if (keep(i) && !((a.x < -margin && c.x < -margin) || (a.y < -margin && c.y < -margin) ||
                             (a.x > view_w_ + margin && c.x > view_w_ + margin) ||
                             (a.y > view_h_ + margin && c.y > view_h_ + margin)))
                ras_.stroke(a.x, a.y, c.x, c.y, w);
            // Moves on after a skipped segment too, or the next one would start from the wrong
            // point.
            a = c;
        }
    }

    // A disc of this radius at each provincial capital within view; false when none is.
    bool capital_discs(const std::vector<Place>& places, float radius) {
        bool any = false;
        // Wider than both radii paint() passes, 3.5 and 2.3, so a disc half over the edge is still
        // drawn.
        const double reach = 4 * px_per_unit_;
        for (const auto& p : places) {
            if (!p.capital_at) continue;
            const ViewPoint c = to_view(cam_, view_w_, view_h_, *p.capital_at);
            if (c.x < -reach || c.y < -reach || c.x > view_w_ + reach || c.y > view_h_ + reach)
                continue;
            ras_.disc(c.x, c.y, radius * px_per_unit_);
            any = true;
        }
        return any;
    }

    // The user's position: a dot in a white ring inside a faint halo.
    void user_mark(LatLon at) {
        const ViewPoint u = to_view(cam_, view_w_, view_h_, at);
        const double reach = 40 * px_per_unit_;
        if (!(u.x > -reach && u.x < view_w_ + reach && u.y > -reach && u.y < view_h_ + reach))
            return;
        // From the largest disc to the smallest, each laid down before the next: radii 7 and 5
        // leave a white ring 2 units wide.
        ras_.disc(u.x, u.y, 14 * px_per_unit_);
        composite(kHalo);
        ras_.disc(u.x, u.y, 7 * px_per_unit_);
        composite(kRing);
        ras_.disc(u.x, u.y, 5 * px_per_unit_);
        composite(kDot);
    }

    void composite(Color color) { ras_.composite(buffer_, color); }

  private:
    // Measures from the middle of the buffer: 800 pixels wide, at scale 1000 and centre 0.5, x 0.6
    // falls on pixel 500.
    ViewPoint px(const MercatorPoint& m, double offset) const {
        return ViewPoint{view_w_ / 2 + (m.x + offset - cam_.center.x) * cam_.scale,
                         view_h_ / 2 + (m.y - cam_.center.y) * cam_.scale};
    }

    PixelBuffer& buffer_;
    Rasterizer ras_;
    Camera cam_;
    double view_w_, view_h_, px_per_unit_;
};

}  // namespace

void MapView::paint(PixelBuffer& b) const {
    Rasterizer::clear(b, kSea);
    // FramePainter divides by the width, so an empty view stops here, with the buffer already
    // filled with sea.
    if (b.width <= 0 || b.height <= 0 || width <= 0 || height <= 0) return;
    FramePainter frame(b, camera_, width);
    const double unit = frame.px_per_unit();
    // The grid over the sea and, fainter, over the land, so even a view of land alone shows its
    // scale and its moves.
    frame.grid(kGrid);

    // What of the boundaries, and in a wide view of the world's land, lies in view.
    std::vector<std::pair<const Outline*, double>> placed;
    for (const auto& o : outlines_)
        if (auto offset = frame.placed(o.min_x, o.max_x, o.min_y, o.max_y))
            placed.emplace_back(&o, *offset);
    const bool wide = frame.wide();
    std::vector<std::pair<const LandRing*, double>> world;
    if (wide && map_data_)
        for (const auto& ring : map_data_->land)
            if (auto offset = frame.placed(ring.min_x, ring.max_x, ring.min_y, ring.max_y))
                world.emplace_back(&ring, *offset);

    for (const auto& [ring, offset] : world) frame.add_edges(ring->points, offset);
    if (!world.empty()) frame.composite(kLand);
    for (const auto& [outline, offset] : placed) frame.add_edges(outline->points, offset);
    frame.composite(kLand);
    // Comes after both fills, which cover the first grid, and before the borders, which are to
    // stand above it.
    frame.grid(kGridOnLand);

    auto strokes = [&](EdgeKind kind, double w, Color color) {
        for (const auto& [outline, offset] : placed) {
            // Entry i - 1 is the kind of the segment from point i - 1 to point i, so edges must
            // hold an entry for each segment.
            const auto& kinds = outline->ring->edges;
            frame.stroke(outline->points, offset, w,
                         [&kinds, kind](size_t i) { return kinds[i - 1] == kind; });
        }
        frame.composite(color);
    };
    // Borders are hairlines over a country and clear lines in a street view, where one or two
    // cross the map at most.
    strokes(EdgeKind::ProvinceBorder, std::max(1.0, unit * (wide ? 0.5 : 1.5)), kProvinceBorder);
    strokes(EdgeKind::Outline, std::max(1.0, unit * 0.6), kCoast);
    strokes(EdgeKind::RegionBorder, std::max(1.0, unit * (wide ? 1.0 : 2.5)), kRegionBorder);
    if (!world.empty()) {
        const double w = std::max(1.0, unit * 0.6);
        for (const auto& [ring, offset] : world)
            frame.stroke(ring->points, offset, w, [](size_t) { return true; });
        frame.composite(kCoast);
    }

    // The provincial capitals, as dots in a white ring.
    if (wide && map_data_ && frame.capital_discs(map_data_->places, 3.5f)) {
        frame.composite(kCapitalRing);
        // The same capitals again, smaller: 2.3 inside 3.5 leaves a ring 1.2 units wide.
        frame.capital_discs(map_data_->places, 2.3f);
        frame.composite(kCapital);
    }
    // Last, so that nothing painted covers the user's dot.
    if (user_) frame.user_mark(*user_);
}

}  // namespace platform::geo
