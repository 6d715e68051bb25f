// Modal alerts: a title, a message and the single button "OK". The frontmost alert blocks every
// touch beneath it; alerts raised while one is shown wait their turn.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/node.h"

namespace platform {

struct AlertText {
    std::string title;
    std::string message;
};

class Alerts {
  public:
    Alerts(const Display& display, Group& layer) : display_(display), layer_(layer) {}

    void show(const std::string& title, const std::string& message);
    bool any() const { return !queue_.empty(); }
    const AlertText* front() const { return queue_.empty() ? nullptr : &queue_.front(); }
    size_t waiting() const { return queue_.size(); }
    // Presses the frontmost alert's button.
    void dismiss();

  private:
    void present();
    const Display& display_;
    Group& layer_;
    std::deque<AlertText> queue_;
    std::shared_ptr<Group> shown_;
};

}  // namespace platform
