// The new-reminder screen's build, entry, save and leaving.
#include "reminders/memo_screen.h"

#include "appkit/frame.h"
#include "platform/widget/button_behavior.h"
#include "reminders/moves.h"
#include "reminders/therapy_limit.h"
#include "reminders/therapy_time.h"

namespace reminders {

using namespace platform;

namespace {
const Color kNavy{0x0B, 0x1F, 0x4B, 255};  // the dark blue of the title bar
constexpr float kClockY = 70;
constexpr float kLabelTop = 94;
constexpr float kLabelLeft = 10;
constexpr float kLabelRight = 280;  // the caption and the label wrap within these 270 units
constexpr float kLabelLines = 2;
constexpr float kArrowSize = 35;
constexpr float kPickerTop = 134;
constexpr float kPickerWidth = 280;
constexpr float kPickerHeight = 220;
constexpr float kPickerRow = 44;
constexpr float kColumnWidth = 140;
constexpr float kButtonWidth = 150;
constexpr float kButtonHeight = 40;
constexpr float kButtonGap = 6;
}  // namespace

std::vector<std::string> wheel_values(int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(two_digits(i));
    return out;
}

void MemoScreen::build(Group& view) {
    auto& rt = ctx_.rt;
    const auto& d = rt.display;
    // The label shown is the one Save stores.
    if (shared_.next_label.empty()) shared_.next_label = kDefaultLabel;

    appkit::add_generic_background(ctx_, view);
    appkit::add_title_bar(ctx_, view, "Nuovo Memo");
    auto down = appkit::add_back_button(ctx_, view, appkit::kBackButton, "assets/giu.png",
                                        "assets/giu_over.png");
    down->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        ctx_.rt.scenes.hide_overlay(kCloseNewReminder);
    };

    clock_ = view.add(std::make_shared<LiveClock>(
        rt.loop, rt.clock, d, rt.stage, TextStyle{FontStyle::Bold, 26, kNavy, TextAlign::Center}));
    clock_->id = "orologio";
    clock_->x = d.center_x();
    clock_->y = kClockY;
    clock_->start();

    add_label(view);

    picker_ = view.add(std::make_shared<PickerWheel>(rt.loop, rt.clock, d, kPickerWidth,
                                                     kPickerHeight, kPickerRow));
    picker_->id = "picker";
    picker_->set_top_left(d.center_x() - kPickerWidth / 2, kPickerTop);
    const TextStyle values{FontStyle::Bold, 24, Color{0, 0, 0, 255}, TextAlign::Center};
    picker_->add_column(wheel_values(24), kColumnWidth, values);
    picker_->add_column(wheel_values(60), kColumnWidth, values);
    picker_->select(0, kStartHour);
    picker_->select(1, kStartMinute);
    picker_->set_mask("assets/maschera_picker.png");
    // The row Save stores, marked across both columns in the title bar's blue.
    picker_->set_band(
        {Color{kNavy.r, kNavy.g, kNavy.b, 28}, Color{kNavy.r, kNavy.g, kNavy.b, 110}, 1});

    // Save and Archive side by side below the wheel.
    const float top = std::max(d.center_y() + 10, kPickerTop + kPickerHeight + 4);
    auto save_button = view.add(std::make_shared<ImageButton>(
        "assets/salva.png", "assets/salva_over.png", kButtonWidth, kButtonHeight));
    save_button->id = "indietro";
    save_button->set_top_left(d.center_x() - kButtonWidth - kButtonGap / 2, top);
    save_button->on_click = [this] { save(); };
    auto archive = view.add(std::make_shared<ImageButton>(
        "assets/archivio.png", "assets/archivio_over.png", kButtonWidth, kButtonHeight));
    archive->id = "archivio";
    archive->set_top_left(d.center_x() + kButtonGap / 2, top);
    archive->on_click = [this] { go(ctx_, kOpenArchive); };
}

void MemoScreen::add_label(Group& view) {
    const auto& d = ctx_.rt.display;
    const TextStyle style{FontStyle::Bold, 15, kNavy};
    // The label and its arrow are one touch target, acting as soon as a touch begins.
    auto target = view.add(std::make_shared<Group>());
    target->id = "terapia";
    target->set_top_left(kLabelLeft, kLabelTop);
    target->width = kLabelRight + kArrowSize - kLabelLeft;
    target->height = d.line_height(style) * kLabelLines;
    auto caption = target->add(d.new_text("Etichetta:", style));
    caption->id = "etichetta";
    caption->set_top_left(0, 0);
    const float left = caption->width + 6;
    // A long label wraps, and what passes two lines is cut.
    auto box = target->add(std::make_shared<Group>());
    box->set_top_left(left, 0);
    box->clip = Rect{0, 0, kLabelRight - kLabelLeft - left, target->height};
    label_ = box->add(d.new_text(shared_.next_label, style, kLabelRight - kLabelLeft - left));
    label_->id = "tipo_terapia";
    label_->set_top_left(0, 0);
    auto arrow = target->add(d.new_image("assets/arrow.png", kArrowSize, kArrowSize));
    arrow->id = "arrow";
    arrow->set_top_left(kLabelRight - kLabelLeft, (target->height - kArrowSize) / 2);
    auto behavior = ButtonBehavior::attach(*target, ButtonBehavior::Trigger::Press);
    behavior->on_click = [this] {
        ctx_.play(ctx_.sounds.button);
        go(ctx_, kOpenLabel);
    };
}

void MemoScreen::enter() {
    if (shared_.next_label.empty()) shared_.next_label = kDefaultLabel;
    // A view kept from an earlier visit: leaving stopped its clock, and the label may have been
    // changed since. Both show what a view built now would.
    if (clock_ && !clock_->running()) clock_->start();
    if (label_ && label_->set_text(shared_.next_label)) ctx_.rt.stage.mark_dirty();
}

void MemoScreen::save() {
    // However this screen was reached, a fifth therapy is refused as the list's add button
    // refuses it.
    if (ctx_.db && ctx_.db->count_therapies() >= kMostTherapies) {
        ctx_.play(ctx_.sounds.button);
        ctx_.rt.alerts.show(kTherapyLimitTitle, kTherapyLimitMessage);
        return;
    }
    // The wheel's rows are the hours and minutes themselves, from 00.
    const TimeOfDay time{static_cast<int>(picker_->selected_index(0)),
                         static_cast<int>(picker_->selected_index(1))};
    shared_.last_saved = time;
    const bool stored =
        ctx_.db && ctx_.db->insert_therapy(shared_.next_label, stored_hour(time), time.minute);
    ctx_.play(ctx_.sounds.button);
    if (!stored && ctx_.db)
        if (auto fault = ctx_.db->take_write_fault())
            ctx_.rt.alerts.show(fault->title, fault->message);
    reminders_.reload();
    reminders_.register_handler();
    // The list lies under this overlay: naming it removes the overlay and builds it afresh.
    go(ctx_, kSavedToList);
}

void MemoScreen::exit() {
    if (clock_) clock_->stop();
    appkit::AppScreen::exit();
}

}  // namespace reminders
