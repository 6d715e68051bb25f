// The mode choice `scelta`, where the pollen flow begins: two radio buttons of one group,
// `automatica` (the region from the device's position) and `manuale` (the region touched on the
// map), made on every entry with the last choice restored and destroyed on every exit, and the
// forward button that follows the choice.
#pragma once

#include "appkit/app_screen.h"
#include "pollen/pollen_choice.h"

namespace pollen {

inline constexpr const char* kRadioGroup = "RadioGroup1";
inline constexpr float kRadioLeftOfCentre = 115;  // the buttons' left edge, from the centre
inline constexpr float kRadioWidth = 250;
inline constexpr float kAutomaticY = 200, kManualY = 290;
// The picture's cards are centred on its rows 172 and 262, 90 apart as the buttons are.
inline constexpr float kUpperCardRow = 172;
inline constexpr float kPictureHeight = 512;
inline constexpr const char* kNoModeTitle = "Attenzione!";
inline constexpr const char* kNoModeMessage = "E' necessario scegliere una modalità!";

// How far below the content's centre the picture's centre sits on a layout `content_height` units
// high: so far that the cards' centres fall on the radio buttons' rows, whatever the device (28 on
// the 512-unit layouts, 44 on the 480-unit ones, 0 on 568, -1 on 570). The picture's top is then
// at content row 28 on every device, under the title bar, and its foot under the tab bar.
float mode_picture_offset(float content_height);

class ModeChoiceScreen final : public appkit::AppScreen {
  public:
    ModeChoiceScreen(appkit::AppContext& ctx, PollenChoice& choice)
        : appkit::AppScreen(ctx), choice_(choice) {}
    void build(platform::Group& view) override;
    void enter() override;
    void exit() override;

  private:
    void forward();
    PollenChoice& choice_;
    platform::Group* view_ = nullptr;
};

}  // namespace pollen
