#include "platform/display/stage.h"

#include <cmath>

namespace platform {

namespace {

constexpr float kTapSlop = 10;         // content units a tap may wander
constexpr int64_t kDoubleTapMs = 400;  // longest pause between the taps of a double tap
constexpr float kDoubleTapSlop = 30;
constexpr int64_t kLongPressMs = 800;  // a touch held longer is no tap

// Collects, front to back, the shown nodes under (x, y) that listen for touches (or taps).
void hits_in(const NodePtr& node, const Transform& parent, float x, float y, bool taps,
             std::vector<NodePtr>& out) {
    if (!node->visible || node->alpha <= 0) return;
    Transform world = parent.child(node->x, node->y, node->x_scale, node->y_scale, node->alpha);
    if (Group* g = node->as_group()) {
        if (g->clip && !world.map(*g->clip).contains(x, y)) return;
        const auto& kids = g->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) hits_in(*it, world, x, y, taps, out);
    }
    bool listens = taps ? static_cast<bool>(node->on_tap) : static_cast<bool>(node->on_touch);
    if (listens && world.map(node->local_bounds()).contains(x, y)) out.push_back(node);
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
    root_->insert(screens_);
    root_->insert(overlay_);
    root_->insert(front_);
    root_->insert(alerts_);
    root_->insert(system_);
}

std::vector<NodePtr> Stage::hits(float x, float y, bool taps) const {
    std::vector<NodePtr> out;
    hits_in(root_, Transform{}, x, y, taps, out);
    return out;
}

std::shared_ptr<Node> Stage::hit(float x, float y, bool taps) const {
    auto all = hits(x, y, taps);
    return all.empty() ? nullptr : all.front();
}

void Stage::touch(TouchPhase phase, float x, float y, int64_t time_ms) {
    if (input_blocked && input_blocked()) {
        // A touch cut short by a transition ends for its owner without acting.
        if (phase != TouchPhase::Began && down_) {
            down_ = false;
            owner_.reset();
        }
        return;
    }
    mark_dirty();
    if (phase == TouchPhase::Began) {
        down_ = true;
        moved_far_ = false;
        start_x_ = x;
        start_y_ = y;
        began_ms_ = time_ms;
        owner_.reset();
        had_owner_ = false;
        TouchEvent ev{phase, x, y, x, y, time_ms};
        // Offer the touch front to back until a node takes it.
        for (auto& candidate : hits(x, y, false)) {
            if (candidate->on_touch(ev)) {
                owner_ = candidate;
                had_owner_ = true;
                break;
            }
        }
        return;
    }
    if (!down_) return;
    TouchEvent ev{phase, x, y, start_x_, start_y_, time_ms};
    if (std::hypot(x - start_x_, y - start_y_) > kTapSlop) moved_far_ = true;

    auto owner = owner_.lock();
    if (phase == TouchPhase::Moved && owner) {
        // An ancestor may take the touch over, e.g. a scroll area when a button inside it drags.
        for (Group* g = owner->parent(); g; g = g->parent()) {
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
        down_ = false;
        owner_.reset();
        // A tap is a short touch that stayed put, on something still shown: a finger that held on
        // while its screen went away does not tap what came in its place.
        const bool short_touch = time_ms - began_ms_ <= kLongPressMs;
        const bool owner_shown = owner ? owner->shown() : !had_owner_;
        if (phase == TouchPhase::Ended && !moved_far_ && short_touch && owner_shown)
            tap_at(x, y, time_ms);
    }
}

void Stage::tap_at(float x, float y, int64_t time_ms) {
    if (input_blocked && input_blocked()) return;
    bool follows = time_ms - last_tap_ms_ <= kDoubleTapMs &&
                   std::hypot(x - last_tap_x_, y - last_tap_y_) <= kDoubleTapSlop;
    tap_count_ = follows ? tap_count_ + 1 : 1;
    last_tap_ms_ = time_ms;
    last_tap_x_ = x;
    last_tap_y_ = y;
    TapEvent tap{x, y, tap_count_};
    for (auto& target : hits(x, y, true))
        if (target->on_tap(tap)) break;
}

}  // namespace platform
