/*
 * Turns SDL's touch and mouse events into a single stream of touches by remembering the id of the
 * finger being followed. Finger events are handled here; the rest go on to input_, whose pressed
 * state is consulted too, so a finger and the mouse are never both down.
 */
#include "platform/backend/sdl_fingers.h"

namespace platform {

std::optional<InputEvent> SdlFingers::finger(TouchPhase phase, const SDL_TouchFingerEvent& f, int w,
                                             int h) const {
    InputEvent ev{InputEvent::Kind::Touch};
    ev.phase = phase;
    ev.px = f.x * static_cast<float>(w);
    ev.py = f.y * static_cast<float>(h);
    return ev;
}

std::optional<InputEvent> SdlFingers::translate(const SDL_Event& e, int pixel_width,
                                                int pixel_height) {
    switch (e.type) {
        case SDL_FINGERDOWN:
            if (finger_ || input_.finger_down()) return std::nullopt;
            finger_ = e.tfinger.fingerId;
            return finger(TouchPhase::Began, e.tfinger, pixel_width, pixel_height);
        case SDL_FINGERMOTION:
            // An empty finger_ differs from every id, so moves with no finger followed are dropped
            // too.
            if (finger_ != e.tfinger.fingerId) return std::nullopt;
            return finger(TouchPhase::Moved, e.tfinger, pixel_width, pixel_height);
        case SDL_FINGERUP:
            if (finger_ != e.tfinger.fingerId) return std::nullopt;
            // Other fingers still down are not taken up: the next touch has to begin with a new
            // SDL_FINGERDOWN.
            finger_.reset();
            return finger(TouchPhase::Ended, e.tfinger, pixel_width, pixel_height);
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) return std::nullopt;
            return input_.translate(e);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || finger_) return std::nullopt;
            return input_.translate(e);
        default:
            return input_.translate(e);
    }
}

}  // namespace platform
