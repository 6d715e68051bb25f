// A picker wheel: side-by-side columns, each a list of values turned on its own by the finger. A
// column follows the finger, carries on after a flick and slows down (a Scroller), stops at its
// first and last value, and always comes to rest with one value on the centre line: its selected
// value, readable at any time. A band lies across every column at the centre line, behind the
// values, so the row that is selected shows: a tint over it and a thin line along its top and its
// bottom. An optional mask image lies over the values (white shows, black hides), so they fade
// towards the top and bottom edges; the band lies outside the mask.
//
//     auto picker = std::make_shared<PickerWheel>(loop, clock, 280, 220, 44);
//     picker->add_column({"00", "01", ...}, 140, style);
//     picker->select(0, 7);                       // "07", at once
//     picker->selected_value(0);                  // "07"
//     picker->set_band({tint, line, 1});          // the band's colours
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/display/node.h"
#include "platform/widget/scroller.h"

namespace platform {

class Display;

// The band at the selected row, as high as a row: a line line_width high along its top and its
// bottom, and the tint between them (each in whole device pixels, a line at least one).
struct PickerBand {
    Color tint{0, 0, 0, 20};
    Color line{0, 0, 0, 60};
    float line_width = 1;
};

class PickerWheel : public Group {
  public:
    // w × h; every value takes a band row_height high, the selected one centred on h / 2.
    PickerWheel(EventLoop& loop, const Clock& clock, const Display& display, float w, float h,
                float row_height);
    ~PickerWheel() override;
    std::string_view type() const override { return "picker"; }
    // The selected values, one per column, separated by " " (for the display tree and expect-text).
    std::optional<std::string> text_value() const override;

    // A column to the right of those added before, `width` wide, its values centred.
    void add_column(std::vector<std::string> values, float width, const TextStyle& style);
    // A grey picture as large as the wheel laid over the values as a mask.
    void set_mask(const std::string& image);
    // The band's colours and lines (a default one is drawn until this is called).
    void set_band(const PickerBand& band);
    // Where the band lies, in the wheel's coordinates: across every column, one row high (to the
    // nearest device pixel), centred on h / 2.
    Rect band_rect() const;

    size_t column_count() const { return columns_.size(); }
    const std::vector<std::string>& values(size_t column) const;
    // The value on the centre line now (during a motion: the one nearest to it).
    size_t selected_index(size_t column) const;
    std::string selected_value(size_t column) const;
    // Puts the column at the value at once (clamped to its values), stopping any motion.
    void select(size_t column, size_t index);
    // The column under content x (world units), if any.
    std::optional<size_t> column_at(float world_x) const;
    // The height of one value's band.
    float row_height() const { return row_height_; }
    // Whether any column is still moving (a finger, a fling or a snap).
    bool moving() const;
    // The index a column now at rest would come to rest on after a finger turned it by travel
    // (wheel units, down positive: towards earlier values) and lifted moving at velocity (wheel
    // units per ms): the end of the fling that velocity starts, on the nearest value.
    size_t landing_index(size_t column, float travel, float velocity) const;

  private:
    struct Column;
    bool handle(const TouchEvent& ev);
    void layout_band();
    float device_pixel() const;

    EventLoop& loop_;
    const Clock& clock_;
    const Display& display_;
    float row_height_;
    PickerBand band_style_;
    std::shared_ptr<Group> band_;
    std::shared_ptr<Group> frame_;
    std::vector<std::unique_ptr<Column>> columns_;
    Column* active_ = nullptr;  // the column the finger turns
};

}  // namespace platform
