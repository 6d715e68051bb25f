// A backend puts frames somewhere and brings input in: the simulator window, or nothing at all
// (headless, with a software renderer). Both draw with the same painter.
#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/device/device_profile.h"
#include "platform/display/touch.h"

namespace platform {

struct InputEvent {
    enum class Kind {
        Touch,    // phase, px, py
        Quit,     // the window closed, or a signal
        Key,      // key, mods
        Text,     // text typed (valid UTF-8)
        Editing,  // text being composed (valid UTF-8), edit_start, edit_length
        Redraw,   // the window was exposed or resized: draw the frame again
    };
    // Not explicit: {Kind::Quit} reads as the event it is.
    InputEvent(Kind k = Kind::Touch) : kind(k) {}  // NOLINT(google-explicit-constructor)

    Kind kind;
    TouchPhase phase = TouchPhase::Began;
    float px = 0, py = 0;  // device pixels
    SDL_Keycode key = 0;
    uint16_t mods = 0;
    std::string text;
    int edit_start = 0, edit_length = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual SDL_Renderer* renderer() = 0;
    virtual void present() = 0;
    // Sleeps until input arrives, one of the descriptors is ready or timeout_ms passes (negative:
    // no limit), and returns the input; the descriptors' revents say which are ready.
    virtual std::vector<InputEvent> wait(int timeout_ms, std::vector<pollfd>& fds) = 0;
    virtual bool windowed() const = 0;
    // Whether files written beside the resources are there at the next launch. The page's
    // resources are files in memory, unpacked again at each visit: what is written there only
    // takes memory for the visit's length.
    virtual bool resource_files_last() const { return true; }
    virtual void set_title(const std::string&) {}
    // Starts text input (the keyboard's text and the input method) for a field over this area of
    // device pixels, or stops it (nothing). Text input is off when a backend starts.
    virtual void set_text_input(const std::optional<SDL_Rect>& area) = 0;
    // What the last set_text_input asked for.
    virtual std::optional<SDL_Rect> text_input() const = 0;

    // One turn of an interactive run: takes what came without waiting, runs what is due, draws,
    // and says how long the loop may then sleep (ms; negative: until input) or that the run is
    // over (nothing).
    using Turn = std::function<std::optional<int64_t>()>;
    // A backend whose loop is not ours (the browser's) runs the turns from it, and returns true
    // once it has taken them over; the others return false and the host runs its own loop.
    virtual bool run_loop(const Turn& turn) {
        (void)turn;
        return false;
    }
};

// Fails, saying why, when there is no display to open a window on.
Result<std::unique_ptr<Backend>> make_window_backend(const DeviceProfile& device);
// Fails, saying why, when SDL cannot start even without a display.
Result<std::unique_ptr<Backend>> make_headless_backend(const DeviceProfile& device);

}  // namespace platform
