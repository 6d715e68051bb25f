// The fingerprint of the frame a display tree draws: every call its nodes make on a painter (the
// rectangles, colours, alphas, texts with their styles, pictures, clips, masks, and each canvas
// with its version), folded into 64 bits without drawing a pixel. A tree that changed anything it
// draws (a node moved, scaled, faded, shown or hidden, its text or picture changed, a node came or
// went) has another fingerprint; one that changed nothing drawn keeps it.
#pragma once

#include <cstdint>

#include "platform/display/node.h"

namespace platform {

uint64_t frame_fingerprint(const Node& root);

}  // namespace platform
