// The region map `pollini`: the picture of Italy's regions in a scroll area with twenty region
// buttons over it, each named as in the region code table; touching one sets the region's name and
// code and opens the pollen board.
#pragma once

#include <array>
#include <memory>

#include "appkit/app_screen.h"
#include "pollen/pollen_choice.h"

namespace pollen {

// One region button: its identifier (the region's name in the code table) and its two images.
struct RegionButton {
    const char* nome;
    const char* image;
    const char* pressed;
};

// In alphabetical order: down the left column, then down the right one.
extern const std::array<RegionButton, 20> kRegionButtons;

inline constexpr float kRegionButtonWidth = 143, kRegionButtonHeight = 33;
inline constexpr float kRegionColumns[2] = {10, 165};
inline constexpr float kFirstRowTop = 95, kRowStep = 35;
inline constexpr int kRowsPerColumn = 10;
// On screens at most this many pixels tall the map starts this far up, moving there this fast.
inline constexpr int kShortScreenPixels = 960;
inline constexpr float kShortScreenScroll = 20;
inline constexpr int64_t kShortScreenScrollMs = 100;

class RegionMapScreen final : public appkit::AppScreen {
  public:
    RegionMapScreen(appkit::AppContext& ctx, PollenChoice& choice)
        : appkit::AppScreen(ctx), choice_(choice) {}
    ~RegionMapScreen() override;
    void init() override;
    void build(platform::Group& view) override;

  private:
    void choose(const RegionButton& button);

    PollenChoice& choice_;
};

}  // namespace pollen
