// A backend puts frames somewhere and brings input in: the simulator window, or nothing at all
// (headless, with a software renderer). Both draw with the same painter.
#pragma once

#include <SDL.h>
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/device_profile.h"
#include "platform/display/touch.h"

namespace platform {

struct InputEvent {
    enum class Kind { Touch, Quit, Key } kind;
    TouchPhase phase = TouchPhase::Began;
    float px = 0, py = 0;  // device pixels
    SDL_Keycode key = 0;
    uint16_t mods = 0;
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
    virtual void set_title(const std::string&) {}
};

// Fails (nothing, with *error set) when there is no display to open a window on.
std::unique_ptr<Backend> make_window_backend(const DeviceProfile& device, std::string* error);
std::unique_ptr<Backend> make_headless_backend(const DeviceProfile& device, std::string* error);

}  // namespace platform
