// The mode choice `scelta`, where the pollen flow begins: two radio buttons of one group,
// `automatica` (the region from the device's position) and `manuale` (the region touched on the
// map), made on every entry with the last choice restored and destroyed on every exit, and the
// forward button that follows the choice.
#pragma once

#include "appkit/app_screen.h"

namespace pollen {

inline constexpr const char* kRadioGroup = "RadioGroup1";
inline constexpr float kRadioLeftOfCentre = 115;  // the buttons' left edge, from the centre
inline constexpr float kRadioWidth = 250;
inline constexpr float kAutomaticY = 200, kManualY = 290;
inline constexpr float kPictureLower = 24;  // on the screens the picture sits lower on
inline constexpr const char* kNoModeTitle = "Attenzione!";
inline constexpr const char* kNoModeMessage = "E' necessario scegliere una modalità!";

// The picture's offset for a screen of these pixels: 24 units lower on screens 800 or 1024 pixels
// tall, 1280 tall by 800 wide, 1920 tall by 1200 wide.
float mode_picture_offset(int pixel_width, int pixel_height);

class ModeChoiceScreen final : public appkit::AppScreen {
  public:
    explicit ModeChoiceScreen(appkit::AppContext& ctx) : appkit::AppScreen(ctx, "scelta") {}
    void build(platform::Group& view) override;
    void exit() override;

  protected:
    void entered() override;

  private:
    void forward();
    platform::Group* view_ = nullptr;
};

}  // namespace pollen
