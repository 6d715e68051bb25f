// Modal alerts: a title, a message and the single button "OK", or buttons of their own side by side
// (the system's permission prompt). The frontmost alert blocks every touch beneath it; alerts
// raised while one is shown wait their turn.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/node.h"

namespace platform {

struct AlertButton {
    std::string label;
    std::function<void()> action;  // run once the alert is gone
};

struct AlertText {
    std::string title;
    std::string message;
    std::vector<AlertButton> buttons;  // "OK" alone when none are given
};

class Alerts {
  public:
    Alerts(const Display& display, Group& layer) : display_(display), layer_(layer) {}

    void show(const std::string& title, const std::string& message,
              std::vector<AlertButton> buttons = {});
    bool any() const { return !queue_.empty(); }
    const AlertText* front() const { return queue_.empty() ? nullptr : &queue_.front(); }
    size_t waiting() const { return queue_.size(); }
    // Presses the frontmost alert's button (the first, when it has several).
    void dismiss();
    // Presses the frontmost alert's button at index (from 0): the alert goes, then its action runs.
    void press(size_t index);

  private:
    void present();
    const Display& display_;
    Group& layer_;
    std::deque<AlertText> queue_;
    std::shared_ptr<Group> shown_;
};

}  // namespace platform
