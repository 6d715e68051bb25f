#include "platform/widget/radio_kit.h"

#include <algorithm>
#include <cassert>

namespace platform {

void RadioButton::show_selected(bool selected) {
    selected_ = selected;
    off_->visible = !selected;
    on_->visible = selected;
}

RadioKit::~RadioKit() {
    // Buttons still held by a view outlive the kit: their presses then only show the selection.
    for (auto& [id, button] : buttons_) button->kit_ = nullptr;
}

void RadioKit::load(RadioTheme theme, double scale) {
    theme_ = std::move(theme);
    scale_ = scale;
    loaded_ = true;
}

std::shared_ptr<RadioButton> RadioKit::create(Group& parent, RadioSpec spec) {
    assert(loaded_ && "the radio-button kit is loaded before any button is made");
    assert(!buttons_.count(spec.id) && "a radio button with this identifier is still alive");
    destroy(spec.id);

    std::shared_ptr<RadioButton> button(new RadioButton());
    button->id = spec.id;
    button->kit_ = this;
    button->group_ = spec.group;
    button->caption_ = spec.caption;
    button->on_press_ = std::move(spec.on_press);

    const float side = disc_size();
    // The disc is centred in a square of at least the smallest target; a caption follows it.
    const float box = std::max(side, theme_.min_touch);
    const float inset = (box - side) / 2;
    button->off_ = std::make_shared<Image>(theme_.off_image, side, side);
    button->on_ = std::make_shared<Image>(theme_.on_image, side, side);
    for (auto& look : {button->off_, button->on_}) {
        look->set_top_left(inset, inset);
        button->insert(look);
    }
    float width = box;
    if (!spec.caption.empty()) {
        TextStyle style = theme_.caption;
        style.size *= static_cast<float>(scale_);
        style.align = TextAlign::Left;
        auto caption = display_.new_text(spec.caption, style);
        const float gap = theme_.caption_gap * static_cast<float>(scale_);
        caption->anchor_x = 0;
        caption->anchor_y = 0.5f;
        caption->x = inset + side + gap;
        caption->y = box / 2;
        button->insert(caption);
        width = inset + side + gap + caption->width;
    }
    button->width = width;
    button->height = box;
    const float left = spec.x - box / 2, top = spec.y - box / 2;
    button->set_top_left(left, top);
    // Touching the caption, its field or the creator's area selects the button too; its bounds
    // stay what it draws.
    Rect hit{0, 0, width, box};
    if (spec.width > 0) hit = hit.unite({inset, 0, spec.width, box});
    if (spec.touch_area)
        hit = hit.unite({spec.touch_area->x - left, spec.touch_area->y - top, spec.touch_area->w,
                         spec.touch_area->h});
    button->hit_ = hit;
    button->show_selected(false);

    // A radio button acts as the finger lands, whether or not it was already selected.
    button->behavior_ = ButtonBehavior::attach(*button, ButtonBehavior::Trigger::Press);
    RadioButton* raw = button.get();
    button->behavior_->on_click = [raw] {
        if (raw->kit_) {
            raw->kit_->select(*raw);
        } else {
            raw->show_selected(true);
        }
        if (raw->on_press_) {
            auto action = raw->on_press_;  // the action may destroy the button
            action();
        }
    };

    buttons_[spec.id] = button;
    if (spec.selected) select(*button);
    parent.insert(button);
    return button;
}

RadioButton* RadioKit::find(const std::string& id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second.get();
}

bool RadioKit::destroy(const std::string& id) {
    auto it = buttons_.find(id);
    if (it == buttons_.end()) return false;
    auto button = std::move(it->second);
    buttons_.erase(it);
    button->kit_ = nullptr;
    button->remove_from_parent();
    return true;
}

void RadioKit::select(RadioButton& button) {
    for (auto& [id, other] : buttons_)
        if (other.get() != &button && other->group_ == button.group_) other->show_selected(false);
    button.show_selected(true);
}

}  // namespace platform
