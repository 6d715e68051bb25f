#include "platform/geo/map_view.h"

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
constexpr Color kProvinceBorder{200, 190, 185, 255};
constexpr Color kRegionBorder{150, 120, 150, 255};
constexpr Color kHalo{40, 120, 230, 50};
constexpr Color kRing{255, 255, 255, 255};
constexpr Color kDot{30, 110, 230, 255};

uint64_t next_key() {
    static uint64_t key = 0;
    return ++key;
}

double wrap_unit(double dx) {
    return dx - std::floor(dx + 0.5);
}

double ease(double t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace

double grid_step(double span) {
    static const double kSteps[] = {0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002,
                                    0.005,   0.01,    0.02,    0.05,   0.1,    0.2,    0.5,   1,
                                    2,       5,       10,      15,     30,     45,     90};
    if (!(span > 0)) return 90;
    for (double s : kSteps)
        if (span / s <= 10) return s;
    return 90;
}

MapView::MapView(EventLoop& loop, Stage& stage, PositionServices& services, float w, float h)
    : loop_(loop), stage_(stage), services_(services), key_(next_key()) {
    width = w;
    height = h;
    target_ = MapRegion{{0, 0}, kDefaultSpan};
    camera_ = fit(target_, width, height);
    prepare();
}

void MapView::prepare() {
    data_ = services_.boundaries();
    if (!data_) return;
    for (const auto& prov : data_->provinces().provinces) {
        for (const auto& poly : prov.polygons) {
            for (const auto& ring : poly.rings) {
                Outline o{{}, &ring, 1, 0, 1, 0};
                o.points.reserve(ring.points.size());
                for (const auto& p : ring.points) {
                    const MercatorPoint m = to_mercator({p.lat, p.lon});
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

void MapView::changed() {
    ++version_;
    stage_.mark_dirty();
}

void MapView::set_center(LatLon center) {
    set_region({center, target_.span}, false);
}

void MapView::set_region(MapRegion region, bool animated) {
    if (!sanitise(region)) return;
    target_ = region;
    const Camera to = fit(region, width, height);
    ++move_generation_;
    if (!animated) {
        camera_ = to;
        moving_ = false;
        changed();
        return;
    }
    moving_ = true;
    const Camera from = camera_;
    const uint64_t generation = move_generation_;
    std::weak_ptr<bool> alive = alive_;
    auto start = std::make_shared<int64_t>(-1);
    loop_.animate([this, alive, generation, from, to, start](int64_t now) {
        // A map that went away, or a newer move, ends this one.
        if (alive.expired() || generation != move_generation_) return false;
        if (*start < 0) *start = now;
        const double t =
            std::min(1.0, static_cast<double>(now - *start) / static_cast<double>(kMoveMs));
        camera_ = interpolate(from, to, ease(t));
        if (t >= 1) {
            camera_ = to;
            moving_ = false;
        }
        changed();
        return t < 1;
    });
    changed();
}

uint64_t MapView::keep(PositionServices::Ticket ticket) {
    const uint64_t request = next_request_++;
    pending_[request] = std::move(ticket);
    return request;
}

void MapView::request_location(std::function<void(const LocationAnswer&)> done) {
    const uint64_t request = next_request_;
    keep(services_.locate([this, request, done = std::move(done)](const LocationAnswer& a) {
        if (a.position) {
            user_ = a.position;
            changed();
        }
        auto self = std::move(pending_[request]);  // held until the callback returns
        pending_.erase(request);
        if (done) done(a);
    }));
}

void MapView::nearest_address(LatLon position, std::function<void(const AddressAnswer&)> done) {
    const uint64_t request = next_request_;
    keep(services_.reverse_geocode(position,
                                   [this, request, done = std::move(done)](const AddressAnswer& a) {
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
}

void MapView::paint(PixelBuffer& b) const {
    Rasterizer::clear(b, kSea);
    if (b.width <= 0 || b.height <= 0 || width <= 0 || height <= 0) return;
    const double W = b.width, H = b.height;
    const double px_per_unit = W / width;
    Camera cam = camera_;
    cam.scale *= px_per_unit;
    Rasterizer ras(b.width, b.height);

    // The grid: meridians and parallels at a round step, over the sea and, fainter, over the
    // land, so even a view of land alone shows its scale and its moves.
    auto grid = [&](Color color) {
        const LatLon nw = from_view(cam, W, H, {0, 0});
        const LatLon se = from_view(cam, W, H, {W, H});
        const double lon_span = std::min(360.0, W / cam.scale * 360);
        const double lat_span = std::max(1e-9, nw.lat - se.lat);
        const double line = std::max(1.0, px_per_unit * 0.75);
        const double lat_step = grid_step(lat_span), lon_step = grid_step(lon_span);
        for (double lat = std::ceil(se.lat / lat_step) * lat_step; lat <= nw.lat; lat += lat_step) {
            const double line_y = to_view(cam, W, H, {lat, 0}).y;
            ras.stroke(0, line_y, W, line_y, line);
        }
        const double west = from_mercator({cam.center.x - W / 2 / cam.scale, 0}).lon;
        const double first = std::ceil(west / lon_step) * lon_step;
        const int count = static_cast<int>(std::min(400.0, lon_span / lon_step + 1));
        for (int i = 0; i <= count; ++i) {
            const double lon = first + i * lon_step;
            const double line_x = W / 2 + wrap_unit((lon + 180) / 360 - cam.center.x) * cam.scale;
            if (line_x < -line || line_x > W + line) continue;
            ras.stroke(line_x, 0, line_x, H, line);
        }
        ras.composite(b, color);
    };
    grid(kGrid);

    // What of the boundaries lies in view, in pixels.
    const double half_w = W / 2 / cam.scale, half_h = H / 2 / cam.scale;
    struct Placed {
        const Outline* outline;
        double offset;  // whole turns of the world, so a ring is drawn beside the centre
    };
    std::vector<Placed> placed;
    for (const auto& o : outlines_) {
        const double mid = (o.min_x + o.max_x) / 2;
        const double offset = wrap_unit(mid - cam.center.x) - (mid - cam.center.x);
        if (o.max_x + offset < cam.center.x - half_w || o.min_x + offset > cam.center.x + half_w ||
            o.max_y < cam.center.y - half_h || o.min_y > cam.center.y + half_h)
            continue;
        placed.push_back({&o, offset});
    }
    auto px = [&](const MercatorPoint& m, double offset) {
        return ViewPoint{W / 2 + (m.x + offset - cam.center.x) * cam.scale,
                         H / 2 + (m.y - cam.center.y) * cam.scale};
    };

    for (const auto& p : placed) {
        const auto& pts = p.outline->points;
        ViewPoint a = px(pts.front(), p.offset);
        for (size_t i = 1; i < pts.size(); ++i) {
            const ViewPoint c = px(pts[i], p.offset);
            ras.edge(a.x, a.y, c.x, c.y);
            a = c;
        }
    }
    ras.composite(b, kLand);
    grid(kGridOnLand);

    auto strokes = [&](EdgeKind kind, double w, Color color) {
        const double margin = w + 1;
        for (const auto& p : placed) {
            const auto& pts = p.outline->points;
            const auto& kinds = p.outline->ring->edges;
            ViewPoint a = px(pts.front(), p.offset);
            for (size_t i = 1; i < pts.size(); ++i) {
                const ViewPoint c = px(pts[i], p.offset);
                if (kinds[i - 1] == kind &&
                    !((a.x < -margin && c.x < -margin) || (a.y < -margin && c.y < -margin) ||
                      (a.x > W + margin && c.x > W + margin) ||
                      (a.y > H + margin && c.y > H + margin)))
                    ras.stroke(a.x, a.y, c.x, c.y, w);
                a = c;
            }
        }
        ras.composite(b, color);
    };
    strokes(EdgeKind::ProvinceBorder, std::max(1.0, px_per_unit * 0.5), kProvinceBorder);
    strokes(EdgeKind::Outline, std::max(1.0, px_per_unit * 0.6), kCoast);
    strokes(EdgeKind::RegionBorder, std::max(1.0, px_per_unit * 1.0), kRegionBorder);

    // The user's position: a dot in a white ring inside a faint halo.
    if (user_) {
        const ViewPoint u = to_view(cam, W, H, *user_);
        if (u.x > -40 * px_per_unit && u.x < W + 40 * px_per_unit && u.y > -40 * px_per_unit &&
            u.y < H + 40 * px_per_unit) {
            ras.disc(u.x, u.y, 14 * px_per_unit);
            ras.composite(b, kHalo);
            ras.disc(u.x, u.y, 7 * px_per_unit);
            ras.composite(b, kRing);
            ras.disc(u.x, u.y, 5 * px_per_unit);
            ras.composite(b, kDot);
        }
    }
}

}  // namespace platform::geo
