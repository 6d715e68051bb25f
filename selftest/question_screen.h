// One question of the self-assessment, fed by its row of the question table: the picture, the
// title bar "Brezzolina", and either the radio pair with the forward button or question 5's yes
// and no buttons. A choice waits in risposta and is added to totale when the screen is left,
// whichever way; the first question starts every test from nothing.
#pragma once

#include "appkit/app_screen.h"
#include "platform/display/geometry.h"
#include "selftest/questions.h"

namespace selftest {

// The answer drawn beside a radio button in a question picture drawn `delta_height` high with its
// top at `picture_top`, in content units: it takes the button's touches.
platform::Rect answer_area(const RadioAnswer& answer, float picture_top, int delta_height);

class QuestionScreen final : public appkit::AppScreen {
  public:
    QuestionScreen(appkit::AppContext& ctx, const Question& question)
        : appkit::AppScreen(ctx, question.name), question_(question) {}

    void build(platform::Group& view) override;
    void exit() override;
    void destroy() override;

  protected:
    // Leaving destroys the radio pair: a view kept from an earlier visit gets a new one, as a
    // view built anew has.
    void entered() override;

  private:
    void add_picture(platform::Group& view, float& picture_top);
    void add_radio_pair();
    void destroy_radio_pair();
    void add_yes_no(platform::Group& view);
    void choose(int score);
    void forward();

    const Question& question_;
    platform::Group* view_ = nullptr;
    float picture_top_ = 0;
    bool pair_made_ = false;
};

}  // namespace selftest
