/*
 * Joins the test's screens to one shared RunningTest: the question and result screens are built
 * with a reference to it, and the script values read it when they are called. Plans and screens
 * are matched by position, so the plan table and the registration must change together. The
 * registered callbacks hold `this`, so the SelfAssessment must stay at its address for as long as
 * the registry may call them.
 */
#include "selftest/self_assessment.h"

#include "selftest/archive_screen.h"
#include "selftest/question_screen.h"
#include "selftest/zona_screen.h"

namespace selftest {

using appkit::joined;
using appkit::question_screens;
namespace screen = appkit::screen;

namespace {
// The names scripts read the test under way by.
constexpr const char* kPendingAnswerValue = "risposta";
constexpr const char* kTotalValue = "totale";

// Read when screen_plans() first runs, so that first call must come after this file's static
// initialisation.
const std::vector<std::string> kLeavingForAQuestion = {
    screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kInfo, screen::kZona};
}  // namespace

// The order of the rows is a contract with register_into(): the questions by number, then the
// result, then the archive.
const std::vector<appkit::ScreenPlan>& screen_plans() {
    static const std::vector<appkit::ScreenPlan> plans = {
        {screen::kQuestions[0],
         joined(question_screens(2, 6),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kInfo,
                 screen::kZona, screen::kNotifica, screen::kEtichetta, screen::kPollini,
                 screen::kScelta, screen::kPrivacy, screen::kLocazione})},
        {screen::kQuestions[1], joined(question_screens(1, 5, 2), kLeavingForAQuestion)},
        {screen::kQuestions[2], joined(question_screens(1, 5, 3), kLeavingForAQuestion)},
        {screen::kQuestions[3], joined(question_screens(1, 5, 4), kLeavingForAQuestion)},
        {screen::kQuestions[4], joined(question_screens(1, 4), kLeavingForAQuestion)},
        {screen::kQuestions[5], joined(question_screens(1, 5), kLeavingForAQuestion)},
        {screen::kZona,
         joined(question_screens(1, 6), {screen::kMemo, screen::kArchivio, screen::kPresentazione,
                                         screen::kInfo, screen::kNotifica})},
        {screen::kArchivio,
         joined(question_screens(1, 6), {screen::kMemo, screen::kPresentazione, screen::kInfo,
                                         screen::kZona, screen::kNotifica, screen::kEtichetta})},
    };
    return plans;
}

void SelfAssessment::register_into(appkit::Registry& registry) {
    auto& screens = registry.screens;
    const auto& plans = screen_plans();
    // Capturing `question` by reference outlives the loop because it names a row of the static
    // table. A missing plan makes at() throw instead of pairing a screen with nothing.
    for (size_t i = 0; i < questions().size(); ++i) {
        const Question& question = questions()[i];
        screens.add(plans.at(i), [this, &question] {
            return std::make_unique<QuestionScreen>(ctx_, question, test_);
        });
    }
    // With six questions this is plan 6, and the archive below is plan 7. The screen keeps a
    // reference to result_stored_ itself, not a copy.
    screens.add(plans.at(questions().size()),
                [this] { return std::make_unique<ZonaScreen>(ctx_, test_, result_stored_); });
    screens.add(plans.at(questions().size() + 1),
                [this] { return std::make_unique<ArchiveScreen>(ctx_); });
    // A screen outside the test ends the test under way as it is built: coming back to a
    // question starts a test from nothing.
    screens.on_build([this](const appkit::ScreenPlan& plan) {
        if (plan.ends_test) test_.end();
    });

    registry.values.add(kPendingAnswerValue,
                        [this] { return appkit::optional_json(test_.pending_answer); });
    registry.values.add(kTotalValue, [this] { return nlohmann::json(test_.total); });
}

}  // namespace selftest
