// The windowing system's connection under the SDL window, so that the simulator can sleep in one
// poll() on it and on the event loop's descriptors together (SDL's own wait watches nothing else).
// Only an X11 window gives one; under any other video driver there is none.
#pragma once

#include <SDL.h>

#include <memory>

namespace platform {

class DisplayConnection {
  public:
    virtual ~DisplayConnection() = default;
    // The descriptor that becomes readable when the display server sends something.
    virtual int fd() const = 0;
    // Sends the requests still buffered, and tells whether events were already read off the
    // connection and queued in the client library (poll() would not see those).
    virtual bool flush_and_check_queued() = 0;
};

std::unique_ptr<DisplayConnection> display_connection_of(SDL_Window* window);

}  // namespace platform
