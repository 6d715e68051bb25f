#include "selftest/question_screen.h"

#include "appkit/frame.h"
#include "platform/widget/radio_kit.h"
#include "selftest/moves.h"

namespace selftest {

using namespace appkit;
using namespace platform;

namespace {
constexpr float kYesNoWidth = 180, kYesNoHeight = 55;
constexpr float kYesNoGap = 10;
// The answer the picture draws beside each radio button: a box across the picture, centred on the
// button's row, this many rows of 568 high.
constexpr float kAnswerLeft = 16, kAnswerRight = 304, kAnswerRows = 50;
}  // namespace

Rect answer_area(const RadioAnswer& answer, float picture_top, int delta_height) {
    const float scale = static_cast<float>(delta_height) / kPictureRowsHeight;
    const float centre = radio_centre_y(answer, picture_top, delta_height);
    return {kAnswerLeft, centre - kAnswerRows * scale / 2, kAnswerRight - kAnswerLeft,
            kAnswerRows * scale};
}

void QuestionScreen::build(Group& view) {
    if (question_.number == 1) {
        // A test begun at the first question starts from nothing, even after one abandoned half
        // way: answers of another test would place the user in the wrong zone.
        test_.end();
    }
    view_ = &view;
    add_picture(view, picture_top_);
    add_title_bar(ctx_, view, "Brezzolina");
    if (question_.answers == Answers::RadioPair) {
        add_radio_pair();
        add_forward_button(ctx_, view)->on_click = [this] { forward(); };
    } else {
        add_yes_no(view);
    }
}

void QuestionScreen::add_picture(Group& view, float& picture_top) {
    const auto& d = ctx_.rt.display;
    const auto& m = d.metrics();
    const auto height = static_cast<float>(ctx_.device().layout_height);
    auto picture = view.add(d.new_image(picture_for(question_, {m.pixel_width, m.pixel_height}),
                                        d.content_width(), height));
    picture->id = "domanda";
    picture->x = d.center_x();
    picture->y = d.center_y();
    picture_top = d.center_y() - height / 2;
}

void QuestionScreen::add_radio_pair() {
    // The buttons lie over the answers drawn in the picture, whichever height it is drawn at.
    // Touching the answer's text selects it too.
    for (const auto& answer : kRadioAnswers) {
        const int score = answer.score;
        RadioSpec spec{answer.id,
                       kRadioGroup,
                       kRadioX,
                       radio_centre_y(answer, picture_top_, ctx_.device().layout_height),
                       false,
                       "",
                       [this, score] { choose(score); }};
        spec.touch_area = answer_area(answer, picture_top_, ctx_.device().layout_height);
        ctx_.rt.radios.create(*view_, std::move(spec));
    }
    pair_made_ = true;
    ctx_.rt.stage.mark_dirty();
}

void QuestionScreen::enter() {
    if (question_.answers == Answers::RadioPair && !pair_made_ && view_) add_radio_pair();
}

void QuestionScreen::add_yes_no(Group& view) {
    const auto& d = ctx_.rt.display;
    struct Choice {
        const char* image;
        const char* pressed;
        const char* leads_to;
        float top;
    };
    // Both centred near the bottom, over the part of the picture left plain for them.
    const float no_top = d.content_height() - 120;
    const Choice choices[] = {
        {"assets/SI.png", "assets/SI_over.png", question_.next, no_top - kYesNoHeight - kYesNoGap},
        {"assets/NO.png", "assets/NO_over.png", question_.no, no_top},
    };
    for (const auto& c : choices) {
        auto button =
            view.add(std::make_shared<ImageButton>(c.image, c.pressed, kYesNoWidth, kYesNoHeight));
        button->set_top_left(d.center_x() - kYesNoWidth / 2, c.top);
        const appkit::Move move{c.leads_to, kQuestionMove};
        button->on_click = [this, move] {
            ctx_.play(ctx_.sounds.button);
            go(ctx_, move);
        };
    }
}

void QuestionScreen::choose(int score) {
    ctx_.play(ctx_.sounds.release);
    // Every press counts again: the last one before the screen is left is the answer.
    test_.pending_answer = score;
}

void QuestionScreen::forward() {
    ctx_.play(ctx_.sounds.button);
    if (!test_.pending_answer) {
        ctx_.rt.alerts.show("Info", "Bisogna scegliere una risposta!");
        return;
    }
    // The answer is added when the screen is left, not here.
    go(ctx_, {question_.next, kQuestionMove});
}

void QuestionScreen::exit() {
    if (question_.answers == Answers::RadioPair) {
        if (test_.pending_answer) {
            test_.total += *test_.pending_answer;
            ctx_.trace("Totale:", std::to_string(test_.total));
            test_.pending_answer.reset();
        }
        destroy_radio_pair();
    }
    AppScreen::exit();
}

void QuestionScreen::destroy() {
    destroy_radio_pair();
    view_ = nullptr;
}

void QuestionScreen::destroy_radio_pair() {
    if (!pair_made_) return;
    for (const auto& answer : kRadioAnswers) ctx_.rt.radios.destroy(answer.id);
    pair_made_ = false;
}

}  // namespace selftest
