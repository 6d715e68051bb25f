// The remote push client: initialised with the application identifier and the sender project
// number, it hands every message that arrives to the app's handler. Messages come from the
// automation driver or from the simulator.
//
// What arrives comes from the network, so it is bounded at this door: a message whose text or data
// is too long, nests too deeply or holds a text that is not UTF-8 is refused with a console line
// and reaches nobody.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/json_bounds.h"

namespace platform {

class PushClient {
  public:
    // text, additional data (nothing when none), whether the app was in the foreground
    using Handler =
        std::function<void(const std::string&, const std::optional<nlohmann::json>&, bool)>;

    static constexpr size_t kTextLimit = 4096;          // bytes, as a push channel allows
    static constexpr JsonBounds kDataBounds{16, 1024};  // levels, values

    void init(const std::string& application_id, const std::string& sender_id, Handler handler);
    bool initialised() const { return static_cast<bool>(handler_); }
    // A message arriving from the push channel; false when it was refused at the door.
    bool deliver(const std::string& text, const std::optional<nlohmann::json>& data);
    // Why such a message would be refused; nothing when it may pass.
    static std::optional<std::string> refusal(const std::string& text,
                                              const std::optional<nlohmann::json>& data);
    // Told why a message was refused.
    std::function<void(const std::string&)> on_refused;

  private:
    std::string application_id_;
    std::string sender_id_;
    Handler handler_;
};

}  // namespace platform
