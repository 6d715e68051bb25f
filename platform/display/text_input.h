// What a field being typed into holds and how it shows it, for a device whose keyboard edits a
// copy of the text in a box of its own laid over the field (a browser's <input>, which brings the
// phone's keyboard, its input methods and its corrections): the box starts with this text, drawn
// in this style on this background, and what is typed into it comes back as keys and text.
#pragma once

#include <string>

#include "platform/display/geometry.h"
#include "platform/display/painter.h"

namespace platform {

struct TextInputContent {
    std::string text;
    TextStyle style;
    Color background{255, 255, 255, 255};
    float inset = 0;    // content units of the field's frame left showing around the box
    float padding = 0;  // content units between the box's left edge and the text
};

}  // namespace platform
