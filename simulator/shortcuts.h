// The simulator's keyboard shortcuts: one table of keys, each with the word the help line shows
// and what it asks of the host (a push message, the next notification, a restart, a screenshot…).
// They are held with Ctrl (or the left Alt) and reach the shortcuts only when the focused node
// left them, so typing into the app never fires one; Esc quits only while nothing takes typing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host.h"

namespace simulator {

// A remote push message the push shortcut can send: its text and its additional data, if any.
struct PushSample {
    std::string text;
    std::optional<nlohmann::json> data;
};

class Shortcuts {
  public:
    // Each press of the push shortcut sends the next sample, in turn.
    explicit Shortcuts(std::vector<PushSample> samples) : samples_(std::move(samples)) {}

    // The screen the open shortcut shows (none: the shortcut does nothing).
    void set_open_screen(std::string screen) { open_screen_ = std::move(screen); }

    // Runs the shortcut of the key, if it has one.
    void handle(platform::Host& host, const platform::InputEvent& ev);
    // The keys and what each does, as the help line shows them.
    std::string help() const;

  private:
    struct Shortcut;
    static const std::vector<Shortcut>& table();
    static bool held_with_modifier(uint16_t mods);

    void send_push(platform::Host& host);
    void next_notification(platform::Host& host);
    void list_notifications(platform::Host& host);
    void restart(platform::Host& host);
    void screenshot(platform::Host& host);
    void next_position(platform::Host& host);
    void open_screen(platform::Host& host);
    void quit(platform::Host& host);
    void show_help(platform::Host& host);

    std::vector<PushSample> samples_;
    size_t next_sample_ = 0;
    size_t next_place_ = 0;
    std::string open_screen_;
};

}  // namespace simulator
