// The region map's button table (every button names a region of the code table, each region has
// one button, in alphabetical order, the two pressed images of lower-case ending where the map
// puts them) and the screens on which the mode choice's picture sits lower.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/device/device_profile.h"
#include "pollen/mode_choice_screen.h"
#include "pollen/region_map_screen.h"
#include "pollen/regioni.h"

namespace {

TEST(RegionButtons, EachRegionOfTheTableHasOneButtonInAlphabeticalOrderWithItsImages) {
    ASSERT_EQ(pollen::kRegionButtons.size(), pollen::regioni().size());
    std::set<std::string> codes;
    int lower_case = 0;
    for (size_t i = 0; i < pollen::kRegionButtons.size(); ++i) {
        const auto& b = pollen::kRegionButtons[i];
        if (i > 0) {
            EXPECT_LT(std::string(pollen::kRegionButtons[i - 1].nome), std::string(b.nome));
        }
        const auto* region = pollen::regione_esatta(b.nome);
        ASSERT_NE(region, nullptr) << b.nome;
        codes.insert(std::string(region->sigla));
        const std::string image = b.image, pressed = b.pressed;
        EXPECT_EQ(image.rfind("assets/", 0), 0u) << b.nome;
        EXPECT_EQ(pressed.substr(0, image.size() - 4), image.substr(0, image.size() - 4)) << b.nome;
        if (pressed.find("_over.png") != std::string::npos) {
            ++lower_case;
            EXPECT_TRUE(image == "assets/LOMBARDIA.png" || image == "assets/MARCHE.png") << image;
        } else {
            EXPECT_NE(pressed.find("_OVER.png"), std::string::npos) << pressed;
        }
    }
    EXPECT_EQ(lower_case, 2);
    EXPECT_EQ(codes.size(), 20u);
}

}  // namespace

namespace {

// The mode choice's picture sits where its cards' centres fall on the radio buttons' rows: on
// each device's layout height its own offset, the same place in content units on all.
TEST(ModeChoice, ThePicturesCardsLieOnTheRadioRowsOnEveryDevice) {
    struct Case {
        const char* device;
        float content_height;
        float offset;
    };
    const Case cases[] = {
        {"iphone5", 568, 0},           {"iphone6", 568, 0},
        {"galaxy-s3", 570, -1},        {"nexus-5", 570, -1},
        {"phone-1080x1980", 570, -1},  {"nexus-one", 512, 28},
        {"nexus-7", 512, 28},          {"nexus-7-2013", 512, 28},
        {"nexus-10", 512, 28},         {"ipad", 480, 44},
        {"ipad-retina", 480, 44},      {"iphone4", 480, 44},
        {"tablet-1152x1536", 512, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const auto device = platform::find_device(c.device);
        ASSERT_TRUE(device);
        const float h = static_cast<float>(
            platform::display_config_for(device->model, device->pixel_width, device->pixel_height)
                .content_height);
        EXPECT_EQ(h, c.content_height);
        const float offset = pollen::mode_picture_offset(h);
        EXPECT_EQ(offset, c.offset);
        const float top = h / 2 + offset - pollen::kPictureHeight / 2;
        EXPECT_EQ(top + pollen::kUpperCardRow, pollen::kAutomaticY);
        // Under the title bar at its top and under the tab bar at its foot: no gap shows.
        EXPECT_LE(top, 44);
        EXPECT_GE(top + pollen::kPictureHeight, h - 50);
    }
}

}  // namespace
