// A node that takes touches over an area of its own rather than over the bounds it draws in: a
// radio button whose caption, or the answer beside it, is drawn by the screen's picture and still
// selects it. The stage hits such a node inside that area, a button stays pressed while the finger
// is inside it, and the driver's dump shows it; what the node draws and its bounds stay as they
// are.
#pragma once

#include "platform/display/geometry.h"
#include "platform/display/node.h"

namespace platform {

class HitArea {
  public:
    virtual ~HitArea() = default;
    // In the node's own coordinates, as its local_bounds() are.
    virtual Rect hit_bounds() const = 0;
};

// Where a node is hit, in its own coordinates: its own area when it has one, else its bounds.
Rect hit_bounds_of(const Node& node);

// The node's own area when it has one, else nothing.
const HitArea* hit_area_of(const Node& node);

}  // namespace platform
