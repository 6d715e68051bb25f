/*
 * Shows columns of values side by side, each moved by its own Scroller behind a clipped window.
 * The selection is not stored but worked out from the scroller's offset: 0 puts the first value on
 * the centre line, and each later value lies one row_height_ further into the negative. handle()
 * gives a touch to the column it began on and keeps that column in active_ until the touch ends.
 * The band is built anew whenever a column is added or its style changes.
 */
#include "platform/widget/picker_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display.h"

namespace platform {

// Each column has its own heap allocation, so the raw pointers held by its on_move callback and by
// active_ stay valid as columns_ grows.
struct PickerWheel::Column {
    Column(EventLoop& loop, const Clock& clock) : scroller(loop, clock) {}
    std::vector<std::string> values;
    float left = 0, width = 0;
    std::shared_ptr<Group> window;  // clipped to the column
    std::shared_ptr<Group> strip;   // the values, one band each, moved by the scroller
    Scroller scroller;
};

PickerWheel::PickerWheel(EventLoop& loop, const Clock& clock, const Display& display, float w,
                         float h, float row_height)
    : loop_(loop), clock_(clock), display_(display), row_height_(row_height) {
    width = w;
    height = h;
    anchor_x = anchor_y = 0;
    band_ = add(std::make_shared<Group>());
    band_->id = "picker-band";
    frame_ = add(std::make_shared<Group>());
    frame_->id = "picker-frame";
    on_touch = [this](const TouchEvent& ev) { return handle(ev); };
    on_tap = [](const TapEvent&) { return true; };
    layout_band();
}

// Defaulted here, where Column is a complete type, because destroying the owned columns needs its
// definition.
PickerWheel::~PickerWheel() = default;

std::optional<std::string> PickerWheel::text_value() const {
    std::string out;
    for (size_t c = 0; c < columns_.size(); ++c) {
        // Columns showing "07" and "30" give "07 30"; a column without values adds nothing but its
        // separating space.
        if (c) out += ' ';
        out += selected_value(c);
    }
    return out;
}

void PickerWheel::add_column(std::vector<std::string> values, float column_width,
                             const TextStyle& style) {
    auto column = std::make_unique<Column>(loop_, clock_);
    Column& c = *column;
    c.values = std::move(values);
    // The new column is not in columns_ yet, so back() is its left neighbour: after widths of 100
    // and 80 the third column starts at 180.
    c.left = columns_.empty() ? 0 : columns_.back()->left + columns_.back()->width;
    c.width = column_width;
    c.window = frame_->add(std::make_shared<Group>());
    c.window->id = "picker-column-" + std::to_string(columns_.size() + 1);
    c.window->set_top_left(c.left, 0);
    c.window->clip = Rect{0, 0, column_width, height};
    c.strip = c.window->add(std::make_shared<Group>());
    TextStyle centred = style;
    centred.align = TextAlign::Center;
    for (size_t i = 0; i < c.values.size(); ++i) {
        auto text = c.strip->add(display_.new_text(c.values[i], centred));
        text->id = "picker-value";
        text->x = column_width / 2;
        // The middle of the value's band: with rows of 40, value 2 spans 80 to 120 and is placed
        // at 100.
        text->y = (static_cast<float>(i) + 0.5f) * row_height_;
    }
    const float rh = row_height_;
    // The strip's y at offset 0. In a wheel 200 high with rows of 40 it is 80, which brings value
    // 0, at 20 in the strip, to the centre line at 100; an offset of -80 brings value 2 there.
    const float rest_y = height / 2 - rh / 2;
    const size_t count = c.values.size();
    c.scroller.range = [rh, count] {
        // Ten values of 40 give -360 to 0. The test for an empty column keeps count - 1 from
        // wrapping round to a huge number.
        return ScrollRange{-rh * static_cast<float>(count > 0 ? count - 1 : 0), 0};
    };
    Column* raw = &c;
    c.scroller.on_move = [raw, rest_y](float offset) { raw->strip->y = rest_y + offset; };
    // At rest a value lies on the centre line: the nearest one to where the motion stopped.
    c.scroller.snap = [rh](float offset) { return std::round(offset / rh) * rh; };
    // Must follow the setting of on_move, since only that callback gives the strip its y.
    c.scroller.move_to(0);
    columns_.push_back(std::move(column));
    // The band reaches to the right edge of the last column, so it has to be widened.
    layout_band();
}

void PickerWheel::set_mask(const std::string& image) {
    frame_->mask = Mask{image, Rect{0, 0, width, height}, MaskMode::Luminance};
}

void PickerWheel::set_band(const PickerBand& band) {
    band_style_ = band;
    layout_band();
}

// The band's parts are whole device pixels high (at the display's scale), each starting a whole
// number of pixels below the band's top, so the painter's rounding never leaves a row between
// two parts or under both: the lines and the tint stay crisp on every device.
float PickerWheel::device_pixel() const {
    const float scale = display_.metrics().scale_y;
    return scale > 0 ? 1 / scale : 1;
}

Rect PickerWheel::band_rect() const {
    const float px = device_pixel();
    const float across = columns_.empty() ? width : columns_.back()->left + columns_.back()->width;
    // At least one device pixel, otherwise the nearest whole number: a row of 44.3 at scale 2 is
    // 88.6 pixels, which becomes 89, or 44.5 units.
    const float high = std::max(1.f, std::round(row_height_ / px)) * px;
    return Rect{0, height / 2 - high / 2, across, high};
}

void PickerWheel::layout_band() {
    band_->clear();
    const Rect r = band_rect();
    const float px = device_pixel();
    band_->set_top_left(r.x, r.y);
    const float rows = std::round(r.h / px);
    const float wanted = std::round(std::max(0.f, band_style_.line_width) / px);
    // Any positive width gives at least one device pixel, and zero or less gives no line. The cap
    // at half the rows keeps the two lines from overlapping.
    const float line =
        std::min(band_style_.line_width > 0 ? std::max(1.f, wanted) : 0.f, std::floor(rows / 2));
    auto add = [&](const char* name, float top, float pixels, Color c) {
        if (pixels <= 0) return;
        auto part = band_->add(display_.new_rect(r.w, pixels * px, c));
        part->id = name;
        part->set_top_left(0, top * px);
    };
    add("picker-band-line", 0, line, band_style_.line);
    // The tint takes what the lines leave: with 88 rows and lines of 2 it starts at 2 and is 84
    // high, and the lower line starts at 86. When nothing is left, no part is added.
    add("picker-band-tint", line, rows - 2 * line, band_style_.tint);
    add("picker-band-line", rows - line, line, band_style_.line);
}

const std::vector<std::string>& PickerWheel::values(size_t column) const {
    // Static, so the reference returned for an unknown column stays valid after the call.
    static const std::vector<std::string> none;
    return column < columns_.size() ? columns_[column]->values : none;
}

size_t PickerWheel::selected_index(size_t column) const {
    // The test for an empty column also keeps size() - 1 below from wrapping round.
    if (column >= columns_.size() || columns_[column]->values.empty()) return 0;
    const Column& c = *columns_[column];
    // With rows of 40 an offset of -93 gives 2.325, so index 2, even in mid-motion. The clamp
    // covers offsets beyond the first or last value.
    const float at = std::round(-c.scroller.offset() / row_height_);
    return static_cast<size_t>(std::clamp(at, 0.f, static_cast<float>(c.values.size() - 1)));
}

std::string PickerWheel::selected_value(size_t column) const {
    const auto& v = values(column);
    return v.empty() ? std::string() : v[selected_index(column)];
}

void PickerWheel::select(size_t column, size_t index) {
    if (column >= columns_.size()) return;
    columns_[column]->scroller.move_to(-static_cast<float>(index) * row_height_);
}

std::optional<size_t> PickerWheel::column_at(float world_x) const {
    const Transform world = world_transform();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Rect r = world.map(Rect{columns_[i]->left, 0, columns_[i]->width, height});
        // The right edge is excluded, so a touch on the border of two columns belongs to the right
        // one alone.
        if (world_x >= r.x && world_x < r.right()) return i;
    }
    return std::nullopt;
}

bool PickerWheel::moving() const {
    for (const auto& c : columns_)
        if (c->scroller.dragging() || c->scroller.moving()) return true;
    return false;
}

size_t PickerWheel::landing_index(size_t column, float travel, float velocity) const {
    if (column >= columns_.size() || columns_[column]->values.empty()) return 0;
    const Column& c = *columns_[column];
    // Asks where the column would come to rest if let go after this travel at this velocity,
    // without moving it, then turns that offset into an index as selected_index() does.
    const float rest = c.scroller.rest_for(c.scroller.offset() + travel, velocity);
    const float at = std::round(-rest / row_height_);
    return static_cast<size_t>(std::clamp(at, 0.f, static_cast<float>(c.values.size() - 1)));
}

bool PickerWheel::handle(const TouchEvent& ev) {
    // Keeps the wheel alive until the touch is handled, even if a callback drops the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    // The finger moves the content in world units; the wheel's own scale turns them into its own.
    const float scale = world_transform().sy;
    // At a scale of 2, a finger travel of 80 counts as 40 in the wheel. A scale of 0 would divide
    // by zero, so y is then used as it is.
    const float finger = scale != 0 ? ev.y / scale : ev.y;
    switch (ev.phase) {
        case TouchPhase::Began: {
            active_ = nullptr;
            // Chosen once, from where the touch began, so a finger straying sideways goes on
            // turning the same column. Beside the columns active_ stays null, and the touch is
            // taken without effect.
            if (auto i = column_at(ev.start_x)) active_ = columns_[*i].get();
            if (active_) active_->scroller.press(finger, ev.time_ms);
            return true;
        }
        case TouchPhase::Moved:
            if (active_) active_->scroller.drag(finger, ev.time_ms);
            return true;
        case TouchPhase::Ended:
            if (active_) active_->scroller.release(ev.time_ms);
            active_ = nullptr;
            return true;
        case TouchPhase::Cancelled:
            // The touch was taken away: the column still comes to rest on a value.
            if (active_) {
                active_->scroller.cancel();
                const float off = active_->scroller.offset();
                // With rows of 40, a column cut short at -130 goes to -120, the band of value 3.
                active_->scroller.move_to(std::round(off / row_height_) * row_height_);
            }
            active_ = nullptr;
            return true;
    }
    return true;
}

}  // namespace platform
