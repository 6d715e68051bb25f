// The remote push client: initialised with the application identifier and the sender project
// number, it hands every message that arrives to the app's handler. Messages come from the
// automation driver or from the simulator.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class PushClient {
  public:
    // text, additional data (nothing when none), whether the app was in the foreground
    using Handler =
        std::function<void(const std::string&, const std::optional<nlohmann::json>&, bool)>;

    void init(const std::string& application_id, const std::string& sender_id, Handler handler);
    bool initialised() const { return static_cast<bool>(handler_); }
    // A message arriving from the push channel.
    void deliver(const std::string& text, const std::optional<nlohmann::json>& data);

  private:
    std::string application_id_;
    std::string sender_id_;
    Handler handler_;
};

}  // namespace platform
