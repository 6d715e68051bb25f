#include "reminders/therapy_rows.h"

#include <algorithm>
#include <string>

namespace reminders {

using namespace platform;

namespace {
const Color kBlack{0, 0, 0, 255};
constexpr float kLabelBoxWidth = 290;
constexpr float kLabelBoxHeight = 40;
constexpr float kLabelTop = 8;
constexpr float kTimeTop = kLabelTop + 30;
constexpr float kDeleteSize = 40;
constexpr float kDeleteRight = 8;  // from the row's right end
constexpr float kLabelLeft = 4;
constexpr float kLabelGap = 6;  // between the label's end and the delete button
}  // namespace

std::shared_ptr<ImageButton> fill_therapy_row(const Display& display, ListRow& row,
                                              const data::TherapyRow& therapy) {
    auto& content = row.content();
    // The label, in whatever characters it holds, never drawn beyond its box: one too long for
    // it ends in an ellipsis before the delete button.
    const float delete_left = row.width - kDeleteSize - kDeleteRight;
    auto box = content.add(std::make_shared<Group>());
    box->id = "etichetta";
    box->set_top_left(0, kLabelTop);
    box->clip = Rect{0, 0, kLabelBoxWidth, kLabelBoxHeight};
    auto label = box->add(
        display.new_fitted_text("  " + therapy.etichetta, TextStyle{FontStyle::Bold, 20, kBlack},
                                std::min(kLabelBoxWidth, delete_left - kLabelGap) - kLabelLeft));
    label->id = "label";
    label->set_top_left(kLabelLeft, 0);

    const TextStyle time_style{FontStyle::Regular, 18, kBlack};
    auto hour = content.add(display.new_text("   h" + therapy.ora, time_style));
    hour->id = "ora";
    hour->set_top_left(4, kTimeTop);
    // A minute that is no whole number (a row written by hand) shows empty.
    const std::string minutes = therapy.minuti ? std::to_string(*therapy.minuti) : "";
    auto minute = content.add(display.new_text("   : m" + minutes, time_style));
    minute->id = "minuti";
    minute->set_top_left(hour->x + hour->width + 4, kTimeTop);

    auto del = content.add(std::make_shared<ImageButton>(
        "assets/deletebtn.png", "assets/deletebtn.png", kDeleteSize, kDeleteSize));
    del->id = "delete";
    del->set_top_left(delete_left, (row.height - kDeleteSize) / 2);
    del->behavior().set_trigger(ButtonBehavior::Trigger::Press);
    return del;
}

}  // namespace reminders
