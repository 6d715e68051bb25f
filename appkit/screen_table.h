// The app's screens as one table that each feature adds its own rows to. A row says what entering
// the screen discards (in order) and whether the screen lies outside the self-assessment, so that
// building it ends a test under way; the table pairs each row with the screen's maker and
// registers it with the scene manager, and runs the row's discards on every entry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene_manager.h"

namespace appkit {

struct ScreenPlan {
    const char* id;
    std::vector<std::string> discards;
    bool ends_test = false;
};

// The question screens from..to (1 to 6), without `skip`: most discard lists begin with them.
std::vector<std::string> question_screens(int from, int to, int skip = 0);
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b);

class ScreenTable {
  public:
    using Maker = std::function<std::unique_ptr<platform::Screen>()>;
    // Told of every screen as its view is built, before the screen builds it.
    using BuildListener = std::function<void(const ScreenPlan&)>;

    explicit ScreenTable(platform::SceneManager& scenes) : scenes_(scenes) {}
    ScreenTable(const ScreenTable&) = delete;
    ScreenTable& operator=(const ScreenTable&) = delete;

    // The plan must outlive the table (the features' plans are static tables). An id added twice
    // is a fault of the app's wiring, refused with std::logic_error.
    void add(const ScreenPlan& plan, Maker make);
    void on_build(BuildListener listener);

    // The plan of the screen with that id, or null.
    const ScreenPlan* plan(const std::string& id) const;

  private:
    friend class PlannedScreen;
    void building(const ScreenPlan& plan) const;
    void entering(const ScreenPlan& plan) const;

    platform::SceneManager& scenes_;
    std::map<std::string, const ScreenPlan*> plans_;
    std::vector<BuildListener> build_listeners_;
};

}  // namespace appkit
