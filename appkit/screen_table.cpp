/*
 * Pairs each plan with its screen's maker and gives the scene manager a wrapper in place of the
 * bare screen. The wrapper forwards every call, but tells the build listeners before a build and
 * runs the plan's discards before an entry.
 */
#include "appkit/screen_table.h"

#include <stdexcept>

#include "appkit/screen_ids.h"

namespace appkit {

std::vector<std::string> question_screens(int from, int to, int skip) {
    std::vector<std::string> out;
    // Question 1 sits at index 0; at() throws std::out_of_range for a number outside 1 to 6.
    for (int n = from; n <= to; ++n)
        if (n != skip) out.emplace_back(screen::kQuestions.at(static_cast<size_t>(n - 1)));
    return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A feature's screen as the scene manager holds it: the table's steps around the screen's own.
class PlannedScreen final : public platform::Screen {
  public:
    PlannedScreen(const ScreenTable& table, const ScreenPlan& plan,
                  std::unique_ptr<platform::Screen> screen)
        : table_(table), plan_(plan), screen_(std::move(screen)) {}

    void init() override { screen_->init(); }
    void build(platform::Group& view) override {
        table_.building(plan_);
        screen_->build(view);
    }
    void enter() override {
        // The discards go first, so the screen's own enter runs after them.
        table_.entering(plan_);
        screen_->enter();
    }
    void exit() override { screen_->exit(); }
    void destroy() override { screen_->destroy(); }

  private:
    const ScreenTable& table_;
    const ScreenPlan& plan_;
    std::unique_ptr<platform::Screen> screen_;
};

void ScreenTable::add(const ScreenPlan& plan, Maker make) {
    // emplace keeps the existing entry, so a repeated id throws before the scene manager is
    // touched.
    if (!plans_.emplace(plan.id, &plan).second)
        throw std::logic_error(std::string("a screen added twice: ") + plan.id);
    // The maker holds `this` and a reference to the plan, so both must live as long as it can be
    // called.
    scenes_.register_screen(plan.id, [this, &plan, make = std::move(make)] {
        return std::make_unique<PlannedScreen>(*this, plan, make());
    });
}

// A listener hears only builds that come after it was added.
void ScreenTable::on_build(BuildListener listener) {
    build_listeners_.push_back(std::move(listener));
}

const ScreenPlan* ScreenTable::plan(const std::string& id) const {
    auto it = plans_.find(id);
    return it == plans_.end() ? nullptr : it->second;
}

void ScreenTable::building(const ScreenPlan& plan) const {
    for (const auto& listener : build_listeners_) listener(plan);
}

void ScreenTable::entering(const ScreenPlan& plan) const {
    for (const auto& other : plan.discards) scenes_.discard(other);
}

}  // namespace appkit
