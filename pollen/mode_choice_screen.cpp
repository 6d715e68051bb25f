// The mode choice's build, its radio buttons and its forward button.
#include "pollen/mode_choice_screen.h"

#include "appkit/frame.h"
#include "platform/widget/radio_kit.h"
#include "pollen/moves.h"

namespace pollen {

using namespace platform;

namespace {

constexpr float kTitleSize = 17;
constexpr float kPictureWidth = 320;

// The radio buttons' ids: the second is also the board's screen id, a word of its own here.
constexpr const char* kPositionRadio = "automatica";
constexpr const char* kMapRadio = "manuale";

struct ModeRadio {
    const char* id;
    float y;
    Mode mode;
};
constexpr ModeRadio kModes[] = {{kPositionRadio, kAutomaticY, Mode::Position},
                                {kMapRadio, kManualY, Mode::Map}};

}  // namespace

// The picture's middle must lie at 200 - 172 + 256 = 284, which puts its row 172 at 200 and its
// row 262 at 290. Taking off half the layout's height makes that relative to the content's middle:
// 284 - 240 = 44 for 480 units.
float mode_picture_offset(float content_height) {
    const float centre = kAutomaticY - kUpperCardRow + kPictureHeight / 2;
    return centre - content_height / 2;
}

void ModeChoiceScreen::build(Group& view) {
    const auto& d = ctx_.rt.display;
    const auto& m = d.metrics();
    // Held without ownership for enter(), which puts the radio buttons into this group, so build()
    // has to come first.
    view_ = &view;
    auto picture =
        view.add(d.new_image("assets/mod_selezione@2.jpg", kPictureWidth, kPictureHeight));
    picture->id = "mod_selezione";
    picture->x = d.center_x();
    picture->y = d.center_y() + mode_picture_offset(m.content_height);
    appkit::add_title_bar(ctx_, view, "Concentrazione Pollini", kTitleSize);
    auto forward_button = appkit::add_forward_button(ctx_, view);
    forward_button->on_click = [this] { forward(); };
}

void ModeChoiceScreen::enter() {
    auto& kit = ctx_.rt.radios;
    const auto& d = ctx_.rt.display;
    const float left = d.center_x() - kRadioLeftOfCentre;
    for (const auto& mode : kModes) {
        RadioSpec spec;
        spec.id = mode.id;
        spec.group = kRadioGroup;
        spec.x = left + kit.disc_size() / 2;
        spec.y = mode.y;
        // An unset mode equals neither value, so with no choice made neither button starts
        // selected.
        spec.selected = choice_.mode == mode.mode;
        spec.caption = "";
        // The card's text beside the disc is the picture's: the button takes touches across it.
        spec.width = kRadioWidth;
        const Mode chosen = mode.mode;
        spec.on_press = [this, chosen] {
            ctx_.play(ctx_.sounds.button);
            choice_.mode = chosen;
        };
        kit.create(*view_, std::move(spec));
    }
}

void ModeChoiceScreen::forward() {
    ctx_.play(ctx_.sounds.button);
    // This tests for presence, not value: Mode::Map is 0 and still passes. The dereference below
    // relies on it.
    if (!choice_.mode) {
        ctx_.rt.alerts.show(kNoModeTitle, kNoModeMessage);
        return;
    }
    go(ctx_, *choice_.mode == Mode::Map ? kToRegionMap : kToLocator);
}

void ModeChoiceScreen::exit() {
    // Walks the same table as enter(), so each id created there is removed before the next entry
    // creates it again.
    for (const auto& mode : kModes) ctx_.rt.radios.destroy(mode.id);
    appkit::AppScreen::exit();
}

}  // namespace pollen
