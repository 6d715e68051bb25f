// The banner a phone slides over the top of the screen when a notification arrives while the app
// is open: the app's name and the alert text, for a few seconds. Touches on it never reach the
// app.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/display/display.h"

namespace platform {

class NotificationBanner {
  public:
    static constexpr int64_t kShownMs = 4000;

    NotificationBanner(const Display& display, Group& layer, EventLoop& loop)
        : display_(display), layer_(layer), loop_(loop) {}
    ~NotificationBanner();

    // The name above the text: the app's.
    std::string app_name;

    // Replaces any banner shown.
    void show(const std::string& text);
    void hide();

  private:
    const Display& display_;
    Group& layer_;
    EventLoop& loop_;
    std::shared_ptr<Group> shown_;
    std::optional<TimerId> timer_;
};

}  // namespace platform
