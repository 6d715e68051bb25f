// A tab bar across the bottom of the screen: a background image, a highlight behind the selected
// tab drawn from a left, a stretched middle and a right piece, and for each tab an icon (normal
// and selected) over a label. A tab acts as soon as it is pressed; the highlight moves only then.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/node.h"

namespace platform {

struct TabSpec {
    std::string id;
    std::string label;
    std::string icon, icon_selected;
    float label_dx = 0;  // extra shift of the label to the right
    // Returns false when the tab could not act, so the highlight stays where it was.
    std::function<bool()> on_press;
};

struct TabBarStyle {
    std::string background;
    std::string highlight_left, highlight_middle, highlight_right;
    float frame_width = 20, frame_height = 50;
    float height = 50;
    float icon_size = 32;
    TextStyle label;
    float label_raise = 3;  // how far the labels sit above the bar's bottom padding
};

class TabBar : public Group {
  public:
    TabBar(const Display& display, const TabBarStyle& style, std::vector<TabSpec> tabs,
           size_t selected, float bar_width);
    std::string_view type() const override { return "tabbar"; }

    size_t selected() const { return selected_; }
    void select(size_t index);

  private:
    struct Tab {
        std::shared_ptr<Group> group;
        std::shared_ptr<Image> icon, icon_selected;
        std::function<bool()> on_press;
    };
    std::vector<Tab> tabs_;
    std::shared_ptr<Group> highlight_;
    float tab_width_;
    size_t selected_;
};

}  // namespace platform
