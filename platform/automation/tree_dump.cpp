// The display tree as JSON, for the driver's dump command.
#include <functional>

#include "platform/automation/driver.h"
#include "platform/display/hit_area.h"

namespace platform {

// Gives JSON null while no launch runs, else the root with its children nested in it. Transforms,
// clips and visibility follow the same steps as walk in selector.cpp; keep the two in step, or the
// dump will call objects visible that find does not match.
nlohmann::json Driver::dump() const {
    if (!host_.running()) return nullptr;
    auto& rt = const_cast<Host&>(host_).runtime();
    const auto& m = rt.display.metrics();
    Rect content{0, 0, m.content_width, m.content_height};
    // A std::function, since the lambda has to call itself by name for the children.
    std::function<nlohmann::json(const NodePtr&, const Transform&, Rect, bool)> node_json =
        [&](const NodePtr& n, const Transform& parent, Rect clip, bool shown) {
            Transform world = parent.child(n->x, n->y, n->x_scale, n->y_scale, n->alpha);
            bool here = shown && n->visible && world.alpha > 0;
            Rect b = world.map(n->local_bounds());
            nlohmann::json j;
            j["id"] = n->id.empty() ? nlohmann::json(nullptr) : nlohmann::json(n->id);
            j["type"] = std::string(n->type());
            // The bounds in content units, not the node's own x and y. They are not clipped, so
            // they may reach outside the content area.
            j["x"] = b.x;
            j["y"] = b.y;
            j["width"] = b.w;
            j["height"] = b.h;
            j["visible"] = here && !b.intersect(clip).empty();
            auto text = n->text_value();
            j["text"] = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
            auto image = n->image_path();
            j["image"] = image ? nlohmann::json(*image) : nlohmann::json(nullptr);
            // The key is left out for a node without such a state, while a missing text or image
            // is written as null.
            if (auto selected = n->selected_state()) j["selected"] = *selected;
            // A node that takes touches over an area of its own shows it beside its bounds.
            if (const HitArea* area = hit_area_of(*n)) {
                Rect h = world.map(area->hit_bounds());
                j["hit"] = {{"x", h.x}, {"y", h.y}, {"width", h.w}, {"height", h.h}};
            }
            // Set before the group check, so a node without children has an empty array.
            j["children"] = nlohmann::json::array();
            if (Group* g = n->as_group()) {
                Rect inner = g->clip ? clip.intersect(world.map(*g->clip)) : clip;
                if (g->mask) inner = inner.intersect(world.map(g->mask->area));
                for (const auto& k : g->children())
                    j["children"].push_back(node_json(k, world, inner, here));
            }
            return j;
        };
    return node_json(rt.stage.root().shared_from_this(), Transform{}, content, true);
}

}  // namespace platform
