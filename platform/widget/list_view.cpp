/*
 * Keeps built only the rows that overlap the window, in rows_ by index. The scroller's offset is 0
 * at the top and negative further down; each move shifts rows_group_ and runs layout(), which
 * releases rows that left and makes those that came in. Inserting and removing renumber the built
 * rows instead of drawing them again. A row handles its own touch until the finger has travelled
 * more than kDragStart, when on_intercept hands the touch to the list's scroller.
 */
#include "platform/widget/list_view.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr float kDragStart = 5;  // finger travel that turns a press into a scroll
constexpr float kBarWidth = 3;
constexpr float kBarMargin = 2;
constexpr float kBarShortest = 20;
const Color kBarColor{0, 0, 0, 110};
}  // namespace

ListRow::ListRow(float w, float h, Color fill, Color pressed_fill, Color separator)
    : fill_(fill), pressed_fill_(pressed_fill) {
    width = w;
    height = h;
    rest_ = add(std::make_shared<GradientRect>(w, h, fill, fill));
    rest_->set_top_left(0, 0);
    held_ = add(std::make_shared<GradientRect>(w, h, pressed_fill, pressed_fill));
    held_->set_top_left(0, 0);
    held_->visible = false;
    content_ = add(std::make_shared<Group>());
    content_->id = "row-content";
    auto line = add(std::make_shared<GradientRect>(w, 1, separator, separator));
    line->id = "separator";
    line->set_top_left(0, h - 1);
    behavior_ = ButtonBehavior::attach(*this);
    behavior_->on_pressed = [this](bool down) {
        held_->visible = down;
        rest_->visible = !down;
    };
}

ListView::ListView(EventLoop& loop, const Clock& clock, float w, float h, Style style)
    : style_(std::move(style)), rows_group_(std::make_shared<Group>()), scroller_(loop, clock) {
    width = w;
    height = h;
    anchor_x = anchor_y = 0;
    clip = Rect{0, 0, w, h};
    if (style_.mask) mask = Mask{*style_.mask, Rect{0, 0, w, h}, MaskMode::Luminance};
    rows_group_->id = "rows";
    insert(rows_group_);
    bar_ = add(std::make_shared<GradientRect>(kBarWidth, kBarShortest, kBarColor, kBarColor));
    bar_->id = "scroll-bar";
    bar_->set_top_left(w - kBarWidth - kBarMargin, 0);
    bar_->visible = false;
    // With 20 rows of 44 in a window 410 high the content is 880, so offsets run from -470 to 0.
    // Content that fits gives 0 to 0.
    scroller_.range = [this] { return ScrollRange{-max_scroll(), 0}; };
    scroller_.on_move = [this](float offset) {
        rows_group_->y = offset;
        layout();
    };
    on_touch = [this](const TouchEvent& ev) { return handle(ev); };
    on_tap = [](const TapEvent&) { return true; };
    on_intercept = [this](const TouchEvent& ev) {
        // Travel is measured from where the finger came down, so a slip of up to 5 units either
        // way still counts as a touch on the row.
        if (std::abs(ev.y - ev.start_y) <= kDragStart) return false;
        // Take over from the row or the control under the finger as if the scroll began here.
        begin(ev);
        return true;
    };
}

float ListView::content_height() const {
    return static_cast<float>(count_) * style_.row_height;
}

float ListView::max_scroll() const {
    return std::max(0.f, content_height() - height);
}

void ListView::scroll_to(float top) {
    scroller_.move_to(-top);
}

std::shared_ptr<ListRow> ListView::row_at(size_t index) const {
    auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second;
}

std::shared_ptr<ListRow> ListView::make_row(size_t index) {
    auto row = std::make_shared<ListRow>(width, style_.row_height, style_.fill, style_.pressed_fill,
                                         style_.separator);
    row->index_ = index;
    row->set_top_left(0, static_cast<float>(index) * style_.row_height);
    // The row's own behaviour stores this function, so a shared pointer here would be a cycle that
    // keeps the row alive for good. The index is read from the row at click time because inserting
    // and removing rows change it.
    std::weak_ptr<ListRow> weak = row;
    row->behavior_->on_click = [this, weak] {
        auto r = weak.lock();
        if (r && on_row_touch) on_row_touch(r->index_);
    };
    // The row is not in rows_ yet, so row_at(index) does not find it while render_row runs.
    if (render_row) render_row(*row, index);
    return row;
}

void ListView::layout() {
    const float top = scroll_y();
    const float rh = style_.row_height;
    size_t first = 0, last = 0;  // the window holds [first, last)
    if (count_ > 0 && rh > 0) {
        // With rows of 44, a height of 410 and top at 100, first is 2 and last is 12, so rows 2 to
        // 11 are built, the partly visible ones included. A negative top, with the list pulled
        // below its start, still begins at row 0.
        first = static_cast<size_t>(std::max(0.f, std::floor(top / rh)));
        last = static_cast<size_t>(std::max(0.f, std::ceil((top + height) / rh)));
        last = std::min(last, count_);
        first = std::min(first, last);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first >= last) {
            rows_group_->remove(it->second.get());
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = first; i < last; ++i) {
        // A row already built is left as it is, so changed records show only after refresh().
        if (rows_.count(i)) continue;
        auto row = make_row(i);
        rows_group_->insert(row);
        rows_[i] = row;
    }
    const float total = content_height();
    bar_->visible = style_.scroll_bar && total > height;
    if (bar_->visible) {
        // For a height of 410 and a total of 880 the bar is about 191 high; at top 235, half the
        // travel, it stands at about 109.5. The clamp keeps it inside the window when top lies
        // beyond the limits.
        const float bar_h = std::max(kBarShortest, height * height / total);
        bar_->height = bar_h;
        const float travel = max_scroll();
        bar_->y = travel > 0 ? (height - bar_h) * std::clamp(top / travel, 0.f, 1.f) : 0;
    }
}

void ListView::insert_rows(size_t at, size_t count) {
    at = std::min(at, count_);
    if (count == 0) return;
    // A fresh map, because renumbering in place could overwrite a neighbour that has not moved
    // yet. Inserting 2 rows at 3 turns row 3 into 5 and leaves row 2 alone.
    std::map<size_t, std::shared_ptr<ListRow>> moved;
    for (auto& [index, row] : rows_) {
        const size_t now = index >= at ? index + count : index;
        row->index_ = now;
        row->y = static_cast<float>(now) * style_.row_height;
        moved[now] = row;
    }
    rows_ = std::move(moved);
    count_ += count;
    layout();
}

void ListView::remove_row(size_t at) {
    if (at >= count_) return;
    std::map<size_t, std::shared_ptr<ListRow>> moved;
    for (auto& [index, row] : rows_) {
        // Only a built row has a node to take out; for one outside the window just the count and
        // the numbering change.
        if (index == at) {
            rows_group_->remove(row.get());
            continue;
        }
        const size_t now = index > at ? index - 1 : index;
        row->index_ = now;
        row->y = static_cast<float>(now) * style_.row_height;
        moved[now] = row;
    }
    rows_ = std::move(moved);
    --count_;
    // A shorter list may have to move back within its limits; then the window is filled again.
    scroller_.move_to(scroller_.offset());
}

void ListView::release_all() {
    for (auto& [index, row] : rows_) rows_group_->remove(row.get());
    rows_.clear();
}

void ListView::clear_rows() {
    release_all();
    // Zeroed before the move, so a layout that follows from it makes no rows.
    count_ = 0;
    scroller_.move_to(0);
}

void ListView::refresh() {
    // layout() skips rows that exist, so they must all go first to be drawn again.
    release_all();
    layout();
}

void ListView::begin(const TouchEvent& ev) {
    // Uses start_y rather than y, so a scroll taken over late still counts the travel the finger
    // has already made.
    scroller_.press(ev.start_y, ev.time_ms);
}

bool ListView::handle(const TouchEvent& ev) {
    auto keep = weak_from_this().lock();
    switch (ev.phase) {
        case TouchPhase::Began:
            begin(ev);
            return true;
        case TouchPhase::Moved:
            scroller_.drag(ev.y, ev.time_ms);
            return true;
        case TouchPhase::Ended:
            scroller_.release(ev.time_ms);
            return true;
        case TouchPhase::Cancelled:
            scroller_.cancel();
            return true;
    }
    return true;
}

}  // namespace platform
