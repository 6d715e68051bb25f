// A picker wheel: side-by-side columns, each a list of values turned on its own by the finger. A
// column follows the finger, carries on after a flick and slows down (a Scroller), stops at its
// first and last value, and always comes to rest with one value on the centre line: its selected
// value, readable at any time. An optional mask image lies over the frame (white shows, black
// hides), so the values fade towards the top and bottom edges.
//
//     auto picker = std::make_shared<PickerWheel>(loop, clock, 280, 220, 44);
//     picker->add_column({"00", "01", ...}, 140, style);
//     picker->select(0, 7);                       // "07", at once
//     picker->selected_value(0);                  // "07"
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
    // A grey picture as large as the wheel laid over it as a mask.
    void set_mask(const std::string& image);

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

  private:
    struct Column;
    bool handle(const TouchEvent& ev);

    EventLoop& loop_;
    const Clock& clock_;
    const Display& display_;
    float row_height_;
    std::shared_ptr<Group> frame_;
    std::vector<std::unique_ptr<Column>> columns_;
    Column* active_ = nullptr;  // the column the finger turns
};

}  // namespace platform
