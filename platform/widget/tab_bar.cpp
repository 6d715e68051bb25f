/*
 * Builds a bar of equal-width tabs and keeps one of them shown as selected. The constructor adds
 * the background, then the highlight, then the tab groups, and ends by calling select. A press
 * runs from a tab's ButtonBehavior through select to that tab's on_press, which can refuse and
 * have the earlier tab restored.
 */
#include "platform/widget/tab_bar.h"

#include "platform/widget/button_behavior.h"

namespace platform {

TabBar::TabBar(const Display& display, const TabBarStyle& style, std::vector<TabSpec> tabs,
               size_t selected, float bar_width)
    : tab_width_(bar_width / static_cast<float>(std::max<size_t>(1, tabs.size()))),
      selected_(selected) {
    width = bar_width;
    height = style.height;

    auto bg = add(display.new_image(style.background, bar_width, style.height));
    bg->set_top_left(0, 0);
    bg->id = "tab-bar-background";
    // The bar is solid: touches and taps on it never reach the screen behind.
    bg->on_touch = [](const TouchEvent&) { return true; };
    bg->on_tap = [](const TapEvent&) { return true; };

    highlight_ = add(display.new_group());
    highlight_->id = "tab-highlight";
    const float fw = style.frame_width, fh = style.frame_height;
    auto left = highlight_->add(display.new_image(style.highlight_left, fw, fh));
    left->set_top_left(0, 0);
    // The middle fills what the end pieces leave: a 320 wide bar with four tabs and 20 wide frames
    // gives 80 per tab, a middle of 40 and the right piece at 60. It stops at zero for tabs
    // narrower than two frames.
    auto middle = highlight_->add(
        display.new_image(style.highlight_middle, std::max(0.f, tab_width_ - 2 * fw), fh));
    middle->set_top_left(fw, 0);
    auto right = highlight_->add(display.new_image(style.highlight_right, fw, fh));
    right->set_top_left(tab_width_ - fw, 0);

    for (size_t i = 0; i < tabs.size(); ++i) {
        const TabSpec& spec = tabs[i];
        Tab tab;
        tab.group = add(display.new_group());
        tab.group->id = spec.id;
        tab.group->width = tab_width_;
        tab.group->height = style.height;
        tab.group->set_top_left(tab_width_ * static_cast<float>(i), 0);
        const float icon_top = 3;
        tab.icon = tab.group->add(display.new_image(spec.icon, style.icon_size, style.icon_size));
        tab.icon_selected =
            tab.group->add(display.new_image(spec.icon_selected, style.icon_size, style.icon_size));
        // Both icons share one spot, so select only swaps which is visible.
        for (auto& img : {tab.icon, tab.icon_selected}) {
            img->anchor_y = 0;
            img->x = tab_width_ / 2;
            img->y = icon_top;
        }
        auto label = tab.group->add(display.new_text(spec.label, style.label));
        label->id = spec.id + "-label";
        label->anchor_y = 1;
        label->x = tab_width_ / 2 + spec.label_dx;
        label->y = style.height - style.label_raise;
        tab.on_press = spec.on_press;
        ButtonBehavior::attach(*tab.group, ButtonBehavior::Trigger::Press)->on_click = [this, i] {
            // Keeps the bar alive if on_press drops the last outside reference, since a refusal
            // still needs select.
            auto keep = shared_from_this();
            size_t before = selected_;
            // Selecting first lets on_press see the new index; an empty on_press counts as
            // accepted.
            select(i);
            if (tabs_[i].on_press && !tabs_[i].on_press()) select(before);
        };
        tabs_.push_back(std::move(tab));
    }
    // Must follow the loop, because select ignores an index beyond tabs_.
    select(selected);
}

void TabBar::select(size_t index) {
    if (index >= tabs_.size()) return;
    selected_ = index;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i].icon->visible = i != index;
        tabs_[i].icon_selected->visible = i == index;
    }
    highlight_->set_top_left(tab_width_ * static_cast<float>(index), 0);
}

}  // namespace platform
