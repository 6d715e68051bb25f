/*
 * Finds where a node takes touches by a runtime cast to HitArea, falling back to local_bounds.
 */
#include "platform/display/hit_area.h"

namespace platform {

Rect hit_bounds_of(const Node& node) {
    if (const auto* area = hit_area_of(node)) return area->hit_bounds();
    return node.local_bounds();
}

const HitArea* hit_area_of(const Node& node) {
    return dynamic_cast<const HitArea*>(&node);
}

}  // namespace platform
