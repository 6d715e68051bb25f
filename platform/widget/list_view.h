// A vertical list of rows of one fixed height, drawn by the owner from each row's index: a row fill
// at rest and another while pressed, a separator line under each row, an optional scroll bar and
// an optional mask image, and no background of its own (what lies behind shows through). The
// finger drags the rows with the scroll area's feel (a Scroller: drag, fling, limits); a touch on a
// row is reported when the finger lifts on it, and a control inside a row may act as soon as a
// touch begins (a delete button), since a row's controls get its touches first. A drag that starts
// on a row or its control scrolls the list and cancels them.
//
// Rows are made only while they are in the window and released when they leave it, so a list of
// 10 000 rows costs what a screenful costs:
//
//     auto list = std::make_shared<ListView>(loop, clock, 320, 410, ListView::Style{...});
//     list->render_row = [&](ListRow& row, size_t index) { row.content().add(...); };
//     list->on_row_touch = [&](size_t index) { ... };
//     list->insert_rows(0, records.size());
//     list->remove_row(2);   // the rows below move up one place
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/display/node.h"
#include "platform/widget/button_behavior.h"
#include "platform/widget/scroller.h"

namespace platform {

// One row of a list view, as long as it is in the window: its fill, what render_row put in its
// content, and its separator line. Its index is the row's place in the list, from 0.
class ListRow : public Group {
  public:
    ListRow(float w, float h, Color fill, Color pressed_fill, Color separator);
    std::string_view type() const override { return "row"; }

    size_t index() const { return index_; }
    Group& content() { return *content_; }
    bool pressed() const { return behavior_->pressed(); }
    ButtonBehavior& behavior() { return *behavior_; }

  private:
    friend class ListView;
    size_t index_ = 0;
    Color fill_, pressed_fill_;
    std::shared_ptr<GradientRect> rest_, held_;
    std::shared_ptr<Group> content_;
    std::shared_ptr<ButtonBehavior> behavior_;
};

class ListView : public Group {
  public:
    struct Style {
        float row_height = 44;
        Color fill{255, 255, 255, 255};
        Color pressed_fill{200, 200, 200, 255};
        Color separator{128, 128, 128, 255};
        bool scroll_bar = false;
        // A grey picture as large as the list: white shows the rows, black hides them.
        std::optional<std::string> mask;
    };

    ListView(EventLoop& loop, const Clock& clock, float w, float h, Style style);
    std::string_view type() const override { return "list"; }

    // Fills a row that has come into the window, from its index.
    std::function<void(ListRow& row, size_t index)> render_row;
    // A finger lifted on the row it came down on, without scrolling.
    std::function<void(size_t index)> on_row_touch;

    size_t row_count() const { return count_; }
    // count rows placed before the row at `at` (at most row_count()); the rows from there move
    // down.
    void insert_rows(size_t at, size_t count);
    // The row at `at` goes; the rows below move up one place. An index past the end does nothing.
    void remove_row(size_t at);
    // Every row goes.
    void clear_rows();
    // The rows made now (those in the window), for tests and benchmarks.
    size_t built_rows() const { return rows_.size(); }
    // The made row at index, if it is in the window.
    std::shared_ptr<ListRow> row_at(size_t index) const;
    // Draws every row in the window again (their records changed).
    void refresh();

    float scroll_y() const { return -scroller_.offset(); }
    void scroll_to(float top);
    Scroller& scroller() { return scroller_; }
    const Style& style() const { return style_; }

  private:
    bool handle(const TouchEvent& ev);
    void begin(const TouchEvent& ev);
    float content_height() const;
    float max_scroll() const;
    // Makes the rows that came into the window, releases those that left it, places the bar.
    void layout();
    std::shared_ptr<ListRow> make_row(size_t index);
    void release_all();

    Style style_;
    std::shared_ptr<Group> rows_group_;
    std::shared_ptr<GradientRect> bar_;
    std::map<size_t, std::shared_ptr<ListRow>> rows_;
    size_t count_ = 0;
    Scroller scroller_;
};

}  // namespace platform
