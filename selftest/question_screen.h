// One question of the self-assessment, fed by its row of the question table: the picture, the
// title bar "Brezzolina", and either the radio pair with the forward button or question 5's yes
// and no buttons. A choice waits in the test under way and is added to its total when the screen
// is left, whichever way; the first question starts every test from nothing.
#pragma once

#include "appkit/app_screen.h"
#include "platform/display/geometry.h"
#include "selftest/questions.h"
#include "selftest/running_test.h"

namespace selftest {

// The answer drawn beside a radio button in a question picture drawn `delta_height` high with its
// top at `picture_top`, in content units: it takes the button's touches.
platform::Rect answer_area(const RadioAnswer& answer, float picture_top, int delta_height);

class QuestionScreen final : public appkit::AppScreen {
  public:
    QuestionScreen(appkit::AppContext& ctx, const Question& question, RunningTest& test)
        : appkit::AppScreen(ctx), question_(question), test_(test) {}

    void build(platform::Group& view) override;
    // Leaving destroys the radio pair: a view kept from an earlier visit gets a new one, as a
    // view built anew has.
    void enter() override;
    void exit() override;
    void destroy() override;

  private:
    void add_picture(platform::Group& view, float& picture_top);
    void add_radio_pair();
    void destroy_radio_pair();
    void add_yes_no(platform::Group& view);
    void choose(int score);
    void forward();

    const Question& question_;
    RunningTest& test_;
    platform::Group* view_ = nullptr;
    float picture_top_ = 0;
    bool pair_made_ = false;
};

}  // namespace selftest
