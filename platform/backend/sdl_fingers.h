// SDL's fingers and its mouse as the platform's one finger: the first finger down is followed
// until it lifts and the others are ignored, as is the mouse while it is down; the mouse is the
// finger by SdlInput's rules while no finger is, and the mouse events SDL makes up from touches
// are never taken, so one touch is one finger. Everything else is SdlInput's.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/backend/sdl_input.h"

namespace platform {

class SdlFingers {
  public:
    // The platform's event for an SDL event. Finger positions are SDL's, from 0 to 1 over the
    // drawn area (with a logical size, SDL's renderer has mapped them onto it), and come out in
    // device pixels of a screen pixel_width × pixel_height.
    std::optional<InputEvent> translate(const SDL_Event& e, int pixel_width, int pixel_height);

  private:
    std::optional<InputEvent> finger(TouchPhase phase, const SDL_TouchFingerEvent& f, int w,
                                     int h) const;
    SdlInput input_;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace platform
