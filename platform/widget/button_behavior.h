// What makes a node act as a button, written once for every button-like widget (image buttons,
// check boxes, the alert's button, tabs, radio buttons, list rows, delete buttons, ...).
//
// A finger that comes down on the node presses it; while it stays down the button looks pressed
// whenever the finger is inside the node's bounds; lifting it inside clicks, lifting it outside
// does nothing. A cancelled touch (taken over by a scroll area, cut short by a transition, its
// screen gone or something modal now in front of it) un-presses the button and clicks nothing.
// A button may instead click as soon as the finger comes down (tabs, the home cover).
//
// Use:
//     auto button = ButtonBehavior::attach(*node);          // or attach(*node, Trigger::Press)
//     button->on_click = [] { ... };                        // what the button does
//     button->on_pressed = [](bool down) { ... };           // optional: show the pressed look
//
// attach() installs the node's on_touch and on_tap (a tap on a button is the button's and never
// reaches what lies behind it) and returns the behaviour, which the node's handlers keep alive;
// hold it as a member, or drop it. The behaviour refers to its node without owning it, so a click
// may remove the node from the tree or destroy the screen it stands on.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/node.h"

namespace platform {

class ButtonBehavior : public std::enable_shared_from_this<ButtonBehavior> {
  public:
    enum class Trigger {
        Release,  // clicks when the finger lifts inside the bounds (the usual button)
        Press,    // clicks as the finger comes down
    };

    // Makes node a button. Replaces the node's on_touch and on_tap.
    static std::shared_ptr<ButtonBehavior> attach(Node& node, Trigger trigger = Trigger::Release);

    // What a click does.
    std::function<void()> on_click;
    // Told each time the pressed look should change.
    std::function<void(bool pressed)> on_pressed;

    Trigger trigger() const { return trigger_; }
    void set_trigger(Trigger trigger) { trigger_ = trigger; }
    // A disabled button takes its touches (so nothing behind acts) but neither presses nor clicks.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);

    // Whether a finger holds the button down inside its bounds now.
    bool pressed() const { return pressed_; }
    // The click itself, as a completed press makes it (also for a keyboard or a script acting on
    // the button): runs on_click once when enabled.
    void click();

    // The touch phases, as the node's on_touch gives them; always takes the touch.
    bool handle(const TouchEvent& ev);

  private:
    ButtonBehavior(Node& node, Trigger trigger) : node_(node), trigger_(trigger) {}
    void set_pressed(bool pressed);
    bool inside(const TouchEvent& ev) const;

    Node& node_;
    Trigger trigger_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool tracking_ = false;  // a touch that began on the button is in progress
};

}  // namespace platform
