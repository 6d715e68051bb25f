/*
 * Turns a node's touch phases into pressed and click callbacks. The node's touch handler owns the
 * behaviour, which holds only a plain reference back, so the node must still exist whenever a
 * method here uses it. tracking_ marks a touch that began on the node, and pressed_ follows
 * whether that finger is inside.
 */
#include "platform/widget/button_behavior.h"

#include "platform/display/hit_area.h"

namespace platform {

std::shared_ptr<ButtonBehavior> ButtonBehavior::attach(Node& node, Trigger trigger) {
    std::shared_ptr<ButtonBehavior> behavior(new ButtonBehavior(node, trigger));
    node.on_touch = [behavior](const TouchEvent& ev) { return behavior->handle(ev); };
    node.on_tap = [](const TapEvent&) { return true; };
    return behavior;
}

void ButtonBehavior::set_enabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        // Ending the tracking too means that enabling the button again mid-touch does not revive
        // the press: moves and the lift are ignored until the next Began.
        tracking_ = false;
        set_pressed(false);
    }
}

void ButtonBehavior::click() {
    if (!enabled_ || !on_click) return;
    // The action may take the node off the stage or replace its handlers: keep both alive.
    auto keep_self = shared_from_this();
    auto keep_node = node_.weak_from_this().lock();
    auto action = on_click;
    action();
}

bool ButtonBehavior::inside(const TouchEvent& ev) const {
    return node_.world_transform().map(hit_bounds_of(node_)).contains(ev.x, ev.y);
}

void ButtonBehavior::set_pressed(bool pressed) {
    // Only changes reach on_pressed, so a finger wandering inside the bounds does not repeat it.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    if (on_pressed) on_pressed(pressed);
}

bool ButtonBehavior::handle(const TouchEvent& ev) {
    auto keep_self = shared_from_this();
    auto keep_node = node_.weak_from_this().lock();
    if (!enabled_) return true;
    switch (ev.phase) {
        case TouchPhase::Began:
            tracking_ = true;
            set_pressed(true);
            if (trigger_ == Trigger::Press) click();
            break;
        case TouchPhase::Moved:
            if (tracking_) set_pressed(inside(ev));
            break;
        case TouchPhase::Ended: {
            // Decided before tracking_ is cleared; the click itself comes last, when the button is
            // already un-pressed.
            const bool clicks = tracking_ && trigger_ == Trigger::Release && inside(ev);
            tracking_ = false;
            set_pressed(false);
            if (clicks) click();
            break;
        }
        case TouchPhase::Cancelled:
            tracking_ = false;
            set_pressed(false);
            break;
    }
    return true;
}

}  // namespace platform
