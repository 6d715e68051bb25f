// How a frame is put together from the stage's layers. While an overlay or an alert is shown, the
// layers behind it (the screen beneath, and whatever else lies under it) seldom change from frame
// to frame, while the overlay animates: the painter may then draw those layers once into a
// picture of the frame's size and copy that picture each frame, drawing it again only when what
// they draw changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Composition {
    // How many of the root's layers, from the back, may be drawn from a kept picture; 0: every
    // layer is drawn as it is, and no picture is kept.
    size_t beneath = 0;
    // The fingerprint of what those layers draw: the same fingerprint, the same pixels.
    uint64_t beneath_fingerprint = 0;
    bool operator==(const Composition&) const = default;
};

}  // namespace platform
