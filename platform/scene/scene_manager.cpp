#include "platform/scene/scene_manager.h"

#include <cmath>

namespace platform {

namespace {

float ease(float t) {
    return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
}

// Where a view stands at the start of an arrival (or the end of a departure) for a slide.
void slide_offset(Effect effect, float w, float h, bool arriving, float& dx, float& dy) {
    dx = dy = 0;
    float sign = arriving ? 1.f : -1.f;
    switch (effect) {
        case Effect::SlideLeft:
            dx = sign * w;
            break;
        case Effect::SlideRight:
            dx = -sign * w;
            break;
        case Effect::SlideUp:
            dy = sign * h;
            break;
        case Effect::SlideDown:
            dy = -sign * h;
            break;
        default:
            break;
    }
}

}  // namespace

SceneManager::SceneManager(Stage& stage, EventLoop& loop, float content_width, float content_height)
    : stage_(stage), loop_(loop), width_(content_width), height_(content_height) {}

void SceneManager::register_screen(const std::string& name, Factory factory) {
    entries_[name].factory = std::move(factory);
}

SceneManager::Entry* SceneManager::find(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end() || !it->second.factory) return nullptr;
    return &it->second;
}

bool SceneManager::has_view(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.view;
}

bool SceneManager::available(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.factory;
}

bool SceneManager::loaded(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.screen;
}

Screen& SceneManager::load(Entry& entry) {
    if (!entry.screen) {
        entry.screen = entry.factory();
        entry.screen->init();
    }
    return *entry.screen;
}

void SceneManager::build(Entry& entry, Group& layer) {
    entry.view = std::make_shared<Group>();
    layer.insert(entry.view);
    entry.screen->build(*entry.view);
}

namespace {
// Takes every touch and tap on the part of an overlay where none of its own controls lies, and
// draws nothing.
class OverlayCover : public Node {
  public:
    std::string_view type() const override { return "cover"; }
    void draw(Painter&, const Transform&) const override {}
};
}  // namespace

void SceneManager::cover_screens_beneath(Group& view) {
    // An overlay is a whole screen in front of the current one: a finger on its background (or
    // anywhere it has no control) reaches nothing, never the hidden list beneath with its delete
    // buttons.
    auto cover = std::make_shared<OverlayCover>();
    cover->id = "overlay-cover";
    cover->width = width_;
    cover->height = height_;
    cover->set_top_left(0, 0);
    cover->on_touch = [](const TouchEvent&) { return true; };
    cover->on_tap = [](const TapEvent&) { return true; };
    view.insert_at(0, cover);
}

void SceneManager::destroy_view(Entry& entry) {
    if (!entry.view) return;
    entry.screen->destroy();
    entry.view->remove_from_parent();
    entry.view.reset();
}

void SceneManager::reset_pose(Node& view) const {
    view.x = view.y = 0;
    view.x_scale = view.y_scale = 1;
}

void SceneManager::run(int ms, std::function<void(float)> apply, std::function<void()> done) {
    if (ms <= 0) {
        apply(1);
        done();
        // The views changed at once: a frame must show them.
        stage_.mark_dirty();
        return;
    }
    running_ = std::make_unique<Running>(Running{0, ms, std::move(apply), std::move(done)});
    uint64_t gen = ++generation_;
    bool first = true;
    loop_.animate([this, gen, first](int64_t now) mutable {
        if (!running_ || gen != generation_) return false;
        if (first) {
            running_->start = now;
            first = false;
        }
        float t = std::min(
            1.f, static_cast<float>(now - running_->start) / static_cast<float>(running_->ms));
        if (t < 1) {
            running_->apply(ease(t));
            return true;
        }
        finish_transition();
        return false;
    });
    running_->apply(0);
    stage_.mark_dirty();
}

void SceneManager::finish_transition() {
    if (!running_) return;
    auto r = std::move(running_);
    ++generation_;
    r->apply(1);
    r->done();
    stage_.mark_dirty();
}

void SceneManager::show(const std::string& name, Transition transition) {
    finish_transition();
    Entry* target = find(name);
    if (!target) {
        if (on_missing) on_missing(name);
        return;
    }
    const bool same = name == current_;
    // With the target lying under the overlay, the request's effect takes the overlay away;
    // otherwise the overlay goes at once and the effect moves the screens.
    if (!overlay_.empty()) remove_overlay(same ? transition : Transition{});

    Entry* old = current_.empty() ? nullptr : find(current_);
    if (old && old->screen) old->screen->exit();

    Screen& screen = load(*target);
    current_ = name;

    if (same) {
        // A request for the screen already shown builds it afresh: its exit step has just run and
        // may have taken controls out of its view (a question screen removes its answers), and an
        // entry step that lists stored rows must see the newest ones. There is nothing to move
        // between, so no effect plays.
        destroy_view(*target);
        build(*target, stage_.screens());
        stage_.mark_dirty();
        screen.enter();
        return;
    }

    if (!target->view) build(*target, stage_.screens());
    auto arriving = target->view;
    auto leaving = old ? old->view : nullptr;
    // The arriving view goes in front of every other screen.
    stage_.screens().insert(arriving);
    reset_pose(*arriving);
    arriving->visible = true;

    const Effect effect = transition.ms > 0 ? transition.effect : Effect::None;
    const float w = width_, h = height_;
    auto apply = [=](float t) {
        if (effect == Effect::Flip) {
            // The leaving view folds to its vertical centre line, then the arriving one unfolds.
            auto fold = [&](Node& v, float s) {
                v.x_scale = std::max(0.001f, s);
                v.x = w / 2 * (1 - v.x_scale);
            };
            if (leaving) {
                leaving->visible = t < 0.5f;
                fold(*leaving, 1 - 2 * t);
            }
            arriving->visible = t >= 0.5f;
            fold(*arriving, 2 * t - 1);
        } else {
            float ax, ay, lx, ly;
            slide_offset(effect, w, h, true, ax, ay);
            slide_offset(effect, w, h, false, lx, ly);
            arriving->x = ax * (1 - t);
            arriving->y = ay * (1 - t);
            if (leaving) {
                leaving->x = lx * t;
                leaving->y = ly * t;
            }
        }
    };
    auto done = [this, name, arriving, leaving]() {
        if (leaving && leaving != arriving) {
            leaving->visible = false;
            reset_pose(*leaving);
        }
        reset_pose(*arriving);
        arriving->visible = true;
        if (Entry* e = find(name); e && e->screen && current_ == name) e->screen->enter();
    };
    run(effect == Effect::None ? 0 : transition.ms, apply, done);
}

void SceneManager::show_overlay(const std::string& name, Transition transition) {
    finish_transition();
    Entry* target = find(name);
    if (!target) {
        if (on_missing) on_missing(name);
        return;
    }
    if (!overlay_.empty()) remove_overlay({});
    Screen& screen = load(*target);
    overlay_ = name;
    if (!target->view) {
        build(*target, stage_.overlay());
        cover_screens_beneath(*target->view);
    }
    auto view = target->view;
    reset_pose(*view);
    view->visible = true;
    const Effect effect = transition.ms > 0 ? transition.effect : Effect::None;
    const float w = width_, h = height_;
    auto apply = [=](float t) {
        float dx, dy;
        slide_offset(effect, w, h, true, dx, dy);
        if (effect == Effect::Flip) {
            view->x_scale = std::max(0.001f, t);
            view->x = w / 2 * (1 - view->x_scale);
        } else {
            view->x = dx * (1 - t);
            view->y = dy * (1 - t);
        }
    };
    auto done = [this, name, view, &screen]() {
        reset_pose(*view);
        if (overlay_ == name) screen.enter();
    };
    run(effect == Effect::None ? 0 : transition.ms, apply, done);
}

void SceneManager::hide_overlay(Transition transition) {
    finish_transition();
    remove_overlay(transition);
}

void SceneManager::remove_overlay(Transition transition) {
    if (overlay_.empty()) return;
    Entry* entry = find(overlay_);
    overlay_.clear();
    if (!entry || !entry->view) return;
    entry->screen->exit();
    auto view = entry->view;
    // The overlay is discarded at once; its view stays on the stage until it has moved away.
    entry->screen->destroy();
    entry->view.reset();
    const Effect effect = transition.ms > 0 ? transition.effect : Effect::None;
    const float w = width_, h = height_;
    auto apply = [=](float t) {
        float dx, dy;
        // Leaving: a slide down moves it down, a slide right moves it right.
        slide_offset(effect, w, h, false, dx, dy);
        if (effect == Effect::Flip) {
            view->x_scale = std::max(0.001f, 1 - t);
            view->x = w / 2 * (1 - view->x_scale);
        } else {
            view->x = dx * t;
            view->y = dy * t;
        }
    };
    auto done = [view]() { view->remove_from_parent(); };
    run(effect == Effect::None ? 0 : transition.ms, apply, done);
}

void SceneManager::discard(const std::string& name) {
    Entry* entry = find(name);
    if (!entry || !entry->view) return;
    if (name == overlay_) {
        remove_overlay({});
        return;
    }
    destroy_view(*entry);
    if (name == current_) stage_.mark_dirty();
}

}  // namespace platform
