// A box of the device's own laid over the field being typed into, editing a copy of the field's
// text (a browser's <input>, so that a phone's keyboard, input methods and corrections work on
// it). While text input is on it stands over the field in the field's look; each new value typed
// into it comes back as the keys and text a keyboard would have sent to bring the field to that
// value, so the field's own rules apply to it. Return in the box is Return; the box losing the
// focus takes it from the field. Devices without one (the desktop, Node) have none.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/device/device_profile.h"
#include "platform/display/text_input.h"

namespace platform {

class TextOverlay {
  public:
    virtual ~TextOverlay() = default;
    // Shows the box over area (device pixels, the field's whole frame) holding content, or moves
    // it there and gives it the new content when it is shown already.
    virtual void show(const SDL_Rect& area, const TextInputContent& content,
                      const DisplayMetrics& metrics) = 0;
    virtual void hide() = 0;

    // Each key and text the box brings, in the order the field must take them.
    std::function<void(const InputEvent&)> on_input;
    // The box lost the focus to something else (a touch elsewhere, the keyboard dismissed).
    std::function<void()> on_blur;
};

// The device's box, or nothing when it has none.
std::unique_ptr<TextOverlay> make_text_overlay();

// What brings a field holding `before` (the caret anywhere) to hold `after`: End, Left over the
// characters both end with, Backspace over the characters that changed, then the new ones typed.
// Nothing when they are equal. Both in UTF-8.
std::vector<InputEvent> edits_between(const std::string& before, const std::string& after);

// Where the canvas showing the device's pixels lies on the page (CSS pixels, from its client
// rectangle), and how many device pixels it holds.
struct CanvasPlacement {
    float left = 0, top = 0, width = 0, height = 0;
    int pixel_width = 0, pixel_height = 0;
};

// The box's place and look on the page, in CSS pixels.
struct OverlayBox {
    float left = 0, top = 0, width = 0, height = 0;
    float font_px = 0;     // the field's text size
    float padding_px = 0;  // from the box's left edge to the text
};

// The box over a field's frame (device pixels), inside the frame's inset, on the canvas as placed.
// Nothing when the canvas has no size (not laid out yet, or hidden).
std::optional<OverlayBox> overlay_box(const SDL_Rect& area, const TextInputContent& content,
                                      const DisplayMetrics& metrics, const CanvasPlacement& canvas);

}  // namespace platform
