// The fingerprint of the frame a display tree draws: every call its nodes make on a painter (the
// rectangles, colours, alphas, texts with their styles, pictures, clips, masks, and each canvas
// with its version), folded into 64 bits without drawing a pixel. A tree that changed anything it
// draws (a node moved, scaled, faded, shown or hidden, its text or picture changed, a node came or
// went) has another fingerprint; one that changed nothing drawn keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/node.h"

namespace platform {

uint64_t frame_fingerprint(const Node& root);

// What one node draws at a world transform (its parent's, followed by its own position, scale
// and alpha), and whether it makes any painter call at all; all that draw nothing have the same.
struct Fingerprint {
    uint64_t value = 0;
    bool draws = false;
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint fingerprint_of(const Node& node, const Transform& world);

// The first `count` fingerprints folded into one, in order.
uint64_t fold_fingerprints(const std::vector<Fingerprint>& parts, size_t count);

}  // namespace platform
