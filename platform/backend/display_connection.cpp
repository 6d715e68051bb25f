// The X11 connection of an SDL window, read through SDL's window-manager information. Xlib's
// header is kept to this file: its macros (None, Bool, Status…) would clash elsewhere.
#include "platform/backend/display_connection.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

class X11Connection final : public DisplayConnection {
  public:
    explicit X11Connection(Display* display) : display_(display) {}
    int fd() const override { return ConnectionNumber(display_); }
    bool flush_and_check_queued() override {
        XFlush(display_);
        return XEventsQueued(display_, QueuedAlready) > 0;
    }

  private:
    Display* display_;
};

}  // namespace
#endif

std::unique_ptr<DisplayConnection> display_connection_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return std::make_unique<X11Connection>(info.info.x11.display);
#endif
    return nullptr;
}

}  // namespace platform
