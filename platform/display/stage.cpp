/*
 * Finds the nodes under a finger, carries one touch from Began to its end, turns short still
 * touches into taps, routes keys and text to the focused node, and decides whether a frame is due.
 * Hit finding relies on child order: later children lie in front. Began records the owner, or
 * failing that a tap anchor, and what lay in front of it; later phases check that record before
 * acting. Handlers can change the tree, so nodes are held weakly between events and looked up
 * again. take_dirty must run before composition() is read, since it rebuilds it.
 */
#include "platform/display/stage.h"

#include <algorithm>
#include <cmath>

#include "platform/display/frame_fingerprint.h"
#include "platform/display/hit_area.h"

namespace platform {

namespace {

constexpr float kTapSlop = 10;         // content units a tap may wander
constexpr int64_t kDoubleTapMs = 400;  // longest pause between the taps of a double tap
constexpr float kDoubleTapSlop = 30;
constexpr int64_t kLongPressMs = 800;  // a touch held longer is no tap

// Either serves the checks on what covers a touch, where a node counts whichever of the two it
// handles.
enum class Listening { Touches, Taps, Either };

bool listens(const Node& node, Listening what) {
    switch (what) {
        case Listening::Touches:
            return static_cast<bool>(node.on_touch);
        case Listening::Taps:
            return static_cast<bool>(node.on_tap);
        case Listening::Either:
            return node.on_touch || node.on_tap;
    }
    return false;
}

// Collects, front to back, the shown nodes under (x, y) that listen for touches (or taps).
void hits_in(const NodePtr& node, const Transform& parent, float x, float y, Listening what,
             std::vector<NodePtr>& out) {
    // A hidden or fully transparent node takes its whole subtree out of the search.
    if (!node->visible || node->alpha <= 0) return;
    Transform world = parent.child(node->x, node->y, node->x_scale, node->y_scale, node->alpha);
    if (Group* g = node->as_group()) {
        // The clip is in the group's own coordinates, so it goes through world; a point outside it
        // misses the children and the group's own listener alike.
        if (g->clip && !world.map(*g->clip).contains(x, y)) return;
        if (g->mask && !world.map(g->mask->area).contains(x, y)) return;
        const auto& kids = g->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) hits_in(*it, world, x, y, what, out);
    }
    // The node comes after its children because they are drawn over it; this keeps out in
    // front-to-back order.
    if (listens(*node, what) && world.map(hit_bounds_of(*node)).contains(x, y)) out.push_back(node);
}

// The node and its ancestors, root first.
std::vector<const Node*> lineage(const Node& node) {
    std::vector<const Node*> chain;
    for (const Node* n = &node; n; n = n->parent()) chain.insert(chain.begin(), n);
    return chain;
}

// One of the two holds the other, or they are the same node.
bool related(const Node& a, const Node& b) {
    for (const Node* n = &a; n; n = n->parent())
        if (n == &b) return true;
    for (const Node* n = &b; n; n = n->parent())
        if (n == &a) return true;
    return false;
}

// Whether a is drawn after (in front of) b; neither holds the other.
bool in_front_of(const Node& a, const Node& b) {
    auto la = lineage(a), lb = lineage(b);
    size_t i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    // At i == 0 the two share no root; when i reaches the end of a chain, one node holds the other
    // or they are the same. Neither case has an order.
    if (i == 0 || i >= la.size() || i >= lb.size()) return false;
    const Group* parent = la[i]->parent();  // the nearest group holding both
    // The first branch met lies behind. For a node in screens and one in alerts the chains part at
    // i = 1, and the root's children give screens first, so the alert is in front.
    for (const auto& k : parent->children()) {
        if (k.get() == la[i]) return false;  // a's branch comes first: drawn behind
        if (k.get() == lb[i]) return true;
    }
    return false;
}

}  // namespace

Stage::Stage()
    : root_(std::make_shared<Group>()),
      screens_(std::make_shared<Group>()),
      overlay_(std::make_shared<Group>()),
      front_(std::make_shared<Group>()),
      alerts_(std::make_shared<Group>()),
      system_(std::make_shared<Group>()) {
    root_->id = "stage";
    screens_->id = "screens";
    overlay_->id = "overlay";
    front_->id = "front";
    alerts_->id = "alerts";
    system_->id = "system";
    // Insertion order is drawing and hit order: system, inserted last, lies in front of everything
    // else.
    root_->insert(screens_);
    root_->insert(overlay_);
    root_->insert(front_);
    root_->insert(alerts_);
    root_->insert(system_);
}

void Stage::measure_texts_again() {
    // The walk keeps its own stack and ignores visibility, so texts on hidden screens are measured
    // again too.
    std::vector<Node*> pending{root_.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (auto* text = dynamic_cast<Text*>(node)) text->measure_again();
        if (Group* group = node->as_group())
            for (const auto& child : group->children()) pending.push_back(child.get());
    }
    dirty_ = true;
}

bool Stage::take_dirty() {
    // The previous prints move to drawn_prints_ for the comparison. The new ones are taken even
    // when dirty_ is already set, because composition_ and the next call's comparison depend on
    // them.
    drawn_prints_.swap(layer_prints_);
    fingerprint_layers();
    const bool draw = dirty_ || layer_prints_ != drawn_prints_;
    dirty_ = false;
    return draw;
}

void Stage::fingerprint_layers() {
    const Group& root = *root_;
    const Transform world =
        Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, root.alpha);
    layer_prints_.clear();
    // Reset first, so that each way out without a layer to keep leaves nothing kept.
    composition_ = {};
    if (root.clip || root.mask) {
        // Clipped or masked as a whole: the layers are not drawn one by one.
        layer_prints_.push_back(fingerprint_of(root, world));
        return;
    }
    const auto& layers = root.children();
    for (const auto& layer : layers) {
        if (!layer->visible || layer->alpha <= 0)
            layer_prints_.push_back({});  // drawn nowhere
        else
            layer_prints_.push_back(fingerprint_of(
                *layer,
                world.child(layer->x, layer->y, layer->x_scale, layer->y_scale, layer->alpha)));
    }
    // The backmost of the overlay and the alerts that draws anything, and what lies behind it.
    for (size_t i = 0; i < layers.size(); ++i) {
        const bool in_front = layers[i] == overlay_ || layers[i] == alerts_;
        // A layer that draws nothing is passed over: with an empty overlay and a showing alert, i
        // is 3 and the fold is given the prints with that index.
        if (!in_front || !layer_prints_[i].draws) continue;
        bool behind_draws = false;
        for (size_t j = 0; j < i; ++j) behind_draws = behind_draws || layer_prints_[j].draws;
        // With nothing drawn behind, there is no picture worth keeping; the search still ends
        // here, at the backmost such layer.
        if (behind_draws) composition_ = {i, fold_fingerprints(layer_prints_, i)};
        break;
    }
}

std::vector<NodePtr> Stage::hits(float x, float y, bool taps) const {
    std::vector<NodePtr> out;
    hits_in(root_, Transform{}, x, y, taps ? Listening::Taps : Listening::Touches, out);
    return out;
}

std::shared_ptr<Node> Stage::hit(float x, float y, bool taps) const {
    auto all = hits(x, y, taps);
    return all.empty() ? nullptr : all.front();
}

bool Stage::on_stage(const Node& node) const {
    const Node* n = &node;
    while (n->parent()) n = n->parent();
    // A node removed from the tree ends its climb at some other top, so it fails even if its own
    // flags say shown.
    return n == root_.get() && node.shown();
}

bool Stage::reachable(const Node& anchor) const {
    if (!on_stage(anchor)) return false;
    std::vector<NodePtr> there;
    // The test uses the point where the finger came down, not where it is now, so a drag may leave
    // its node without losing it.
    hits_in(root_, Transform{}, start_x_, start_y_, Listening::Either, there);
    for (const auto& node : there) {
        // The list runs front to back, so meeting the anchor's own line first means that nothing
        // new covers it.
        if (related(*node, anchor)) return true;
        const bool was_there =
            std::any_of(in_front_at_start_.begin(), in_front_at_start_.end(),
                        [&](const std::weak_ptr<Node>& w) { return w.lock() == node; });
        if (!was_there && in_front_of(*node, anchor)) return false;
    }
    // The anchor itself need not be under the start point any more: a node that moved with the
    // finger stays reachable as long as no newcomer covers it.
    return true;
}

bool Stage::touch_can_act() const {
    if (input_blocked && input_blocked()) return false;
    // An expired weak pointer looks like one never set, so had_owner_ tells a destroyed owner (the
    // touch is over) from a touch nobody took. It is tested first, which keeps a had_tap_anchor_
    // left from an earlier touch from being read.
    if (had_owner_) {
        auto owner = owner_.lock();
        return owner && reachable(*owner);
    }
    if (had_tap_anchor_) {
        auto anchor = tap_anchor_.lock();
        return anchor && reachable(*anchor);
    }
    return true;
}

void Stage::cancel_touch(int64_t time_ms) {
    // The local pointer keeps the owner alive for its Cancelled event, while the touch state is
    // cleared first so that its handler sees no touch in progress.
    auto owner = owner_.lock();
    down_ = false;
    owner_.reset();
    tap_anchor_.reset();
    in_front_at_start_.clear();
    mark_dirty();
    if (owner && owner->on_touch) {
        TouchEvent cancel{TouchPhase::Cancelled, start_x_, start_y_, start_x_, start_y_, time_ms};
        owner->on_touch(cancel);
    }
}

void Stage::review_touch() {
    if (down_ && !touch_can_act()) cancel_touch(last_time_ms_);
    auto f = focused_.lock();
    if (f && !on_stage(*f)) focus(nullptr);
    // The focused node was destroyed, so there is no one to tell, but the device's keyboard still
    // has to be ended.
    if (!f && text_input_) stop_text_input();
}

void Stage::focus(const NodePtr& node) {
    auto old = focused_.lock();
    // Two nulls do not return early: clearing the focus after its node was destroyed still ends
    // text input.
    if (old == node && old) return;
    stop_text_input();
    focused_ = node;
    mark_dirty();
    if (old && old->on_focus) old->on_focus(false);
    // The old node's handler may have moved the focus again; the new node is told only if it still
    // has it.
    if (node && node->on_focus && focused_.lock() == node) node->on_focus(true);
}

NodePtr Stage::focused() const {
    auto f = focused_.lock();
    // A node hidden since the last review gets no input, though focused_ still points to it.
    return f && on_stage(*f) ? f : nullptr;
}

bool Stage::key(const KeyEvent& ev) {
    auto f = focused();
    if (!f || !f->on_key) return false;
    mark_dirty();
    return f->on_key(ev);
}

bool Stage::text(const TextEvent& ev) {
    auto f = focused();
    if (!f || !f->on_text) return false;
    mark_dirty();
    f->on_text(ev);
    return true;
}

bool Stage::editing(const EditingEvent& ev) {
    auto f = focused();
    if (!f || !f->on_editing) return false;
    mark_dirty();
    f->on_editing(ev);
    return true;
}

void Stage::start_text_input(const Rect& area, TextInputContent content) {
    if (!focused()) return;
    text_input_ = area;
    text_input_content_ = std::move(content);
    // Also called when text input was already on, which is how a new area or content reaches the
    // host.
    if (on_text_input) on_text_input(text_input_);
}

void Stage::stop_text_input() {
    // Stopping twice tells the host once.
    if (!text_input_) return;
    text_input_.reset();
    text_input_content_ = {};
    if (on_text_input) on_text_input(text_input_);
}

void Stage::touch(TouchPhase phase, float x, float y, int64_t time_ms) {
    if (phase == TouchPhase::Began) {
        if (down_) cancel_touch(time_ms);  // a finger that never lifted
        // down_ stays false, so the rest of this finger's phases are dropped too.
        if (input_blocked && input_blocked()) return;
        mark_dirty();
        down_ = true;
        moved_far_ = false;
        start_x_ = x;
        start_y_ = y;
        began_ms_ = time_ms;
        last_time_ms_ = time_ms;
        owner_.reset();
        had_owner_ = false;
        tap_anchor_.reset();
        in_front_at_start_.clear();
        TouchEvent ev{phase, x, y, x, y, time_ms};
        // Offer the touch front to back until a node takes it.
        for (auto& candidate : hits(x, y, false)) {
            if (candidate->on_touch(ev)) {
                owner_ = candidate;
                had_owner_ = true;
                break;
            }
        }
        // Remember what lies in front of the owner (or of the tap target) now, so that only
        // what comes in front later cuts the touch short.
        std::vector<NodePtr> there;
        // Searched afresh, because the handlers just run may have changed the tree.
        hits_in(root_, Transform{}, x, y, Listening::Either, there);
        auto owner = owner_.lock();
        if (!had_owner_) {
            auto taps = hits(x, y, true);
            had_tap_anchor_ = !taps.empty();
            if (had_tap_anchor_) tap_anchor_ = taps.front();
            owner = tap_anchor_.lock();
        }
        for (const auto& node : there) {
            // Nodes come front to back, so the ones before the first relative of the owner are
            // those in front of it. Without an owner or anchor, all are recorded.
            if (owner && related(*node, *owner)) break;
            in_front_at_start_.push_back(node);
        }
        if (down_ && !touch_can_act()) cancel_touch(time_ms);  // the owner's action hid it
        return;
    }
    if (!down_) return;
    mark_dirty();
    last_time_ms_ = time_ms;
    if (!touch_can_act()) {
        cancel_touch(time_ms);
        return;
    }
    TouchEvent ev{phase, x, y, start_x_, start_y_, time_ms};
    // Once set it stays set: a finger that wanders off and returns does not tap. A shift of 6
    // across and 8 down is exactly 10 and still counts as put.
    if (std::hypot(x - start_x_, y - start_y_) > kTapSlop) moved_far_ = true;

    auto owner = owner_.lock();
    if (phase == TouchPhase::Moved && owner) {
        // An ancestor may take the touch over, e.g. a scroll area when a button inside it drags.
        for (Group* g = owner->parent(); g; g = g->parent()) {
            // The nearest ancestor is asked first. The old owner gets Cancelled, and the group
            // that took over then receives this same Moved event below.
            if (g->on_intercept && g->on_intercept(ev)) {
                TouchEvent cancel = ev;
                cancel.phase = TouchPhase::Cancelled;
                if (owner->on_touch) owner->on_touch(cancel);
                owner_ = g->shared_from_this();
                owner = owner_.lock();
                break;
            }
        }
    }
    if (owner && owner->on_touch) owner->on_touch(ev);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // A tap is a short touch that stayed put, on something still there: a button whose click
        // took its screen away does not tap what came in its place.
        const bool taps = phase == TouchPhase::Ended && !moved_far_ &&
                          time_ms - began_ms_ <= kLongPressMs && touch_can_act();
        // Cleared before tap_at, so tap handlers run with no touch in progress; taps was worked
        // out above while the owner was still known.
        down_ = false;
        owner_.reset();
        tap_anchor_.reset();
        in_front_at_start_.clear();
        if (taps) tap_at(x, y, time_ms);
    }
}

void Stage::tap_at(float x, float y, int64_t time_ms) {
    // Asked again because the Ended handler may have started a transition.
    if (input_blocked && input_blocked()) return;
    // Both limits are measured from the previous tap, not the first: taps at 1000, 1300 and 1650
    // ms in one place count 1, 2, 3.
    bool follows = time_ms - last_tap_ms_ <= kDoubleTapMs &&
                   std::hypot(x - last_tap_x_, y - last_tap_y_) <= kDoubleTapSlop;
    tap_count_ = follows ? tap_count_ + 1 : 1;
    last_tap_ms_ = time_ms;
    last_tap_x_ = x;
    last_tap_y_ = y;
    TapEvent tap{x, y, tap_count_};
    // Goes front to back until a handler returns true.
    for (auto& target : hits(x, y, true))
        if (target->on_tap(tap)) break;
}

}  // namespace platform
