// Selectors: which objects of the display tree a script line names.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/automation/arguments.h"
#include "platform/automation/driver.h"
#include "platform/widget/list_view.h"

namespace platform {

namespace {

// Walks the tree front to back, keeping for each node the part of it inside the content area and
// its clipping ancestors.
void walk(
    const NodePtr& node, const Transform& parent, Rect clip, bool shown,
    const std::function<void(const NodePtr&, const Rect& bounds, const Rect& visible, bool)>& fn,
    bool front_first) {
    Transform world = parent.child(node->x, node->y, node->x_scale, node->y_scale, node->alpha);
    // A hidden or fully transparent node hides its whole subtree. Its nodes are still visited and
    // passed on with false, so fn has to filter them.
    bool here = shown && node->visible && world.alpha > 0;
    Rect bounds = world.map(node->local_bounds());
    Group* g = node->as_group();
    // Narrowed for the children only: the node itself is measured against the clip it was given,
    // so a group's own clip or mask does not cut the group's visible part.
    Rect inner = clip;
    if (g && g->clip) inner = clip.intersect(world.map(*g->clip));
    if (g && g->mask) inner = inner.intersect(world.map(g->mask->area));
    auto visit_children = [&] {
        if (!g) return;
        const auto& kids = g->children();
        // Later children lie in front of earlier ones, and children in front of their parent.
        // Front first therefore runs the list backwards and reports the node last; the other order
        // is the exact reverse.
        if (front_first) {
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                walk(*it, world, inner, here, fn, true);
        } else {
            for (const auto& k : kids) walk(k, world, inner, here, fn, false);
        }
    };
    if (front_first) {
        visit_children();
        fn(node, bounds, bounds.intersect(clip), here);
    } else {
        fn(node, bounds, bounds.intersect(clip), here);
        visit_children();
    }
}

}  // namespace

// Matches come frontmost first. The list is empty alike when no launch runs, when the selector is
// malformed and when nothing visible matches, so a caller that must tell these apart has to check
// first.
std::vector<Driver::Match> Driver::find(const std::string& selector) {
    std::vector<Match> out;
    if (!host_.running()) return out;
    auto& rt = host_.runtime();
    const auto& m = rt.display.metrics();
    Rect content{0, 0, m.content_width, m.content_height};

    if (selector_fault(selector)) return out;
    if (auto at = parse_at(selector)) {
        float x = at->x, y = at->y;
        auto n = rt.stage.hit(x, y, false);
        if (!n) n = rt.stage.hit(x, y, true);
        // The tiny rectangle stands for the point: it is not empty, and its centre is practically
        // x, y.
        if (n) out.push_back({n, Rect{x, y, 0.001f, 0.001f}});
        return out;
    }

    std::function<bool(const Node&)> matches;
    std::string child;
    // 0 means that no row is asked for, which is free because rows count from 1. It decides both
    // the direction of the walk and the list that collects the matches.
    int row = 0;
    if (selector.rfind("text=", 0) == 0) {
        std::string want = selector.substr(5);
        matches = [want](const Node& n) {
            // The whole text must be equal, and a node of another type that carries a text value
            // does not count.
            return n.text_value() == want && n.type().find("text") != std::string_view::npos;
        };
    } else if (selector.rfind("id=", 0) == 0) {
        // An id with spaces or an apostrophe ("id=Valle d'Aosta", quoted as one word).
        std::string want = selector.substr(3);
        matches = [want](const Node& n) { return n.id == want; };
    } else if (selector.rfind("image=", 0) == 0) {
        // The picture by the name its screen gave, whichever variant the display drew.
        std::string want = selector.substr(6);
        matches = [want](const Node& n) { return n.image_path() == want; };
    } else if (selector.rfind("row=", 0) == 0) {
        std::string spec = selector.substr(4);
        auto slash = spec.find('/');
        if (slash != std::string::npos) {
            // row=3/name leaves 3 in spec and name in child. Only the first slash splits, so the
            // id may hold further ones.
            child = spec.substr(slash + 1);
            spec = spec.substr(0, slash);
        }
        row = static_cast<int>(parse_integer(spec, 1, 100000).value_or(0));
        // Every visible row matches here; the number is applied after the walk, once it is known
        // whether list views are among them.
        matches = [](const Node& n) { return n.type() == "row"; };
    } else {
        matches = [selector](const Node& n) { return n.id == selector; };
    }
    std::vector<Match> rows;
    walk(
        rt.stage.root().shared_from_this(), Transform{}, content, true,
        [&](const NodePtr& n, const Rect&, const Rect& visible, bool shown) {
            if (shown && !visible.empty() && matches(*n))
                (row ? rows : out).push_back({n, visible});
        },
        row == 0);
    if (row) {
        // A list view's row is the one at that place of its list, from 1 (the frontmost list's,
        // when several are shown); other rows count from the top, in tree order.
        std::optional<Match> found;
        bool listed = false;
        // The rows were collected back to front, so a later match replaces an earlier one and the
        // frontmost list wins. row=3 takes the row whose index() is 2.
        for (const auto& candidate : rows) {
            if (const auto* lr = dynamic_cast<const ListRow*>(candidate.node.get())) {
                listed = true;
                if (lr->index() + 1 == static_cast<size_t>(row)) found = candidate;
            }
        }
        // Used only when no list view's row was collected. Rows out of sight were left out, so
        // row=2 is the second visible one, rows[1].
        if (!listed && row >= 1 && static_cast<size_t>(row) <= rows.size())
            found = rows[static_cast<size_t>(row) - 1];
        if (!found) return out;
        Match r = *found;
        if (child.empty()) {
            out.push_back(r);
        } else {
            // The walk starts from the parent's transform because walk applies the row's own;
            // starting from the row's would apply it twice. The row itself is visited too, after
            // its children.
            walk(
                r.node, r.node->parent() ? r.node->parent()->world_transform() : Transform{},
                content, true,
                [&](const NodePtr& n, const Rect&, const Rect& visible, bool shown) {
                    if (shown && !visible.empty() && n->id == child) out.push_back({n, visible});
                },
                true);
        }
    }
    return out;
}

platform::Result<Driver::Match> Driver::find_one(const std::string& selector) {
    auto all = find(selector);
    if (all.empty()) return Error("a visible object " + selector + ", found none");
    return all.front();
}

}  // namespace platform
