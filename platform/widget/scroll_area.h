// A vertical scroll area with no scroll bar: a clipped window onto a taller content group. The
// finger drags the content, a flick carries it on and slows down, and the content stops at its top
// and bottom limits (the motion is a Scroller's). A listener hears the touch phases and each limit
// reached. A drag that starts on a button inside the area scrolls and cancels the button.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/display/node.h"
#include "platform/widget/scroller.h"

namespace platform {

struct ScrollEvent {
    enum class Kind { Began, Moved, Ended, LimitReached } kind;
    // For LimitReached: the way the view was travelling through the content: "up" reaches the
    // top, "down" the bottom ("left" and "right" for horizontal travel, which this area has not).
    std::string direction;
};

class ScrollArea : public Group {
  public:
    ScrollArea(EventLoop& loop, const Clock& clock, float w, float h);
    std::string_view type() const override { return "scroll"; }

    Group& content() { return *content_; }
    std::function<void(const ScrollEvent&)> listener;

    float scroll_y() const { return -content_->y; }  // how far down the content has moved
    void scroll_to(float to);
    Scroller& scroller() { return scroller_; }

  private:
    bool handle(const TouchEvent& ev);
    void begin(const TouchEvent& ev);
    float max_scroll() const;

    std::shared_ptr<Group> content_;
    Scroller scroller_;
};

}  // namespace platform
