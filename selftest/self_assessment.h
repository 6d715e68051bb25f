// The self-assessment as a feature: the test under way, owned here and handed to the question and
// result screens, its screens with their plans, and its script values (risposta, totale). A
// screen outside the test declares so in its plan, and building it ends the test under way.
#pragma once

#include <functional>
#include <vector>

#include "appkit/context.h"
#include "appkit/registry.h"
#include "selftest/running_test.h"

namespace selftest {

// The self-assessment's screens: the six questions, the result and the archive.
const std::vector<appkit::ScreenPlan>& screen_plans();

class SelfAssessment {
  public:
    // `result_stored` runs once the result screen has tried to store a result, whether or not it
    // could (the re-test reminder is armed from what is stored).
    SelfAssessment(appkit::AppContext& ctx, std::function<void()> result_stored)
        : ctx_(ctx), result_stored_(std::move(result_stored)) {}

    void register_into(appkit::Registry& registry);

    const RunningTest& running_test() const { return test_; }

  private:
    appkit::AppContext& ctx_;
    std::function<void()> result_stored_;
    RunningTest test_;
};

}  // namespace selftest
