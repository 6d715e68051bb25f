// A vertical scroll area with no scroll bar: a clipped window onto a taller content group. The
// finger drags the content, a flick carries it on and slows down, and the content stops at its top
// and bottom limits. A listener hears the touch phases and each limit reached.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/display/node.h"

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
    ~ScrollArea() override;
    std::string_view type() const override { return "scroll"; }

    Group& content() { return *content_; }
    std::function<void(const ScrollEvent&)> listener;

    float scroll_y() const { return -content_->y; }  // how far down the content has moved
    void scroll_to(float top);

  private:
    bool handle(const TouchEvent& ev);
    float max_scroll() const;
    // Moves the content to the offset, stopping at the limits; true when a limit stopped it.
    bool place(float offset, bool report_limit);
    void fling(float velocity);

    EventLoop& loop_;
    const Clock& clock_;
    std::shared_ptr<Group> content_;
    float start_offset_ = 0;
    float last_y_ = 0;
    int64_t last_t_ = 0;
    float velocity_ = 0;  // content units per ms
    bool limit_reported_ = false;
    std::shared_ptr<bool> alive_;
    uint64_t fling_generation_ = 0;
};

}  // namespace platform
