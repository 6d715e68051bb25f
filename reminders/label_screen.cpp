// The label screen's build, focus, ways out and exit.
#include "reminders/label_screen.h"

#include "appkit/device_rules.h"
#include "appkit/frame.h"
#include "reminders/moves.h"

namespace reminders {

using namespace platform;

namespace {
constexpr float kFieldWidth = 280;
constexpr float kFieldCentreY = 130;
constexpr appkit::ButtonPlace kLabelBack{15, 3, 40, 40};
}  // namespace

FieldLook field_look(bool android) {
    return android ? FieldLook{40, 14} : FieldLook{30, 18};
}

void LabelScreen::build(Group& view) {
    view_ = &view;
    appkit::add_generic_background(ctx_, view);
    appkit::add_title_bar(ctx_, view, "Etichetta Terapia");
    auto back = appkit::add_back_button(ctx_, view, kLabelBack);
    back->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        take_label_and_leave();
    };
    add_field();
}

void LabelScreen::add_field() {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    const FieldLook look = field_look(appkit::is_android(rt.device.model));
    field_ = view_->add(std::make_shared<TextField>(
        d, rt.stage, kFieldWidth, look.height,
        TextStyle{FontStyle::Bold, look.font_size, Color{0, 0, 0, 255}}, kFieldStartText));
    field_->id = "defaultField";
    field_->set_top_left(d.center_x() - kFieldWidth / 2, kFieldCentreY - look.height / 2);
    // Return: the field has let the keyboard go; no sound.
    field_->on_submit = [this](const std::string&) { take_label_and_leave(); };
    rt.stage.mark_dirty();
}

void LabelScreen::enter() {
    // Leaving took the field away: a view kept from an earlier visit gets a new one, as a view
    // built anew has.
    if (!field_ && view_) add_field();
    // One field on the screen: it has the keyboard as the screen comes on.
    if (field_) field_->focus();
}

void LabelScreen::take_label_and_leave() {
    if (!field_) return;
    shared_.next_label = field_->text();
    go(ctx_, kLabelTaken);
}

void LabelScreen::destroy() {
    if (field_ && field_->focused()) ctx_.rt.stage.blur();
    view_ = nullptr;
    field_.reset();
}

void LabelScreen::exit() {
    if (field_) {
        if (field_->focused()) ctx_.rt.stage.blur();
        field_->remove_from_parent();
    }
    field_.reset();
    appkit::AppScreen::exit();
}

}  // namespace reminders
