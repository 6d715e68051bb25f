// Named screens and the moves between them. A screen is loaded (and its one-time initialisation
// run) the first time it is requested, built when it has no view, entered each time it becomes
// current and exited each time it stops being current. Discarding a screen destroys its view so
// the next request builds it again. At most one overlay lies in front of the current screen.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/display/stage.h"

namespace platform {

enum class Effect { None, SlideLeft, SlideRight, SlideUp, SlideDown, Flip };

struct Transition {
    Effect effect = Effect::None;
    int ms = 0;
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual void init() {}
    virtual void build(Group& view) = 0;
    virtual void enter() {}
    virtual void exit() {}
    virtual void destroy() {}
};

class SceneManager {
  public:
    using Factory = std::function<std::unique_ptr<Screen>()>;

    SceneManager(Stage& stage, EventLoop& loop, float content_width, float content_height);

    void register_screen(const std::string& name, Factory factory);
    // Called for a request naming a scene that has no screen behind it; nothing else happens.
    std::function<void(const std::string& name)> on_missing;

    void show(const std::string& name, Transition transition = {});
    void show_overlay(const std::string& name, Transition transition = {});
    void hide_overlay(Transition transition = {});
    void discard(const std::string& name);

    const std::string& current() const { return current_; }
    const std::string& overlay() const { return overlay_; }
    bool transitioning() const { return static_cast<bool>(running_); }
    // Brings a running transition to its end at once.
    void finish_transition();

    bool has_view(const std::string& name) const;
    // A screen stands behind the name (it can be shown).
    bool available(const std::string& name) const;
    bool loaded(const std::string& name) const;

  private:
    struct Entry {
        Factory factory;
        std::unique_ptr<Screen> screen;
        std::shared_ptr<Group> view;
    };
    struct Running {
        int64_t start = 0;
        int ms = 0;
        std::function<void(float)> apply;  // progress 0..1
        std::function<void()> done;
    };

    Entry* find(const std::string& name);
    Screen& load(Entry& entry);
    void build(Entry& entry, Group& layer);
    void destroy_view(Entry& entry);
    // Puts behind everything of an overlay's view a cover that keeps touches from the screens.
    void cover_screens_beneath(Group& view);
    void remove_overlay(Transition transition);
    void run(int ms, std::function<void(float)> apply, std::function<void()> done);
    void reset_pose(Node& view) const;

    Stage& stage_;
    EventLoop& loop_;
    float width_, height_;
    std::map<std::string, Entry> entries_;
    std::string current_;
    std::string overlay_;
    std::unique_ptr<Running> running_;
    uint64_t generation_ = 0;
};

}  // namespace platform
