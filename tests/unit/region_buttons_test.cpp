// The region map's button table (every button names a region of the code table, each region has
// one button, in alphabetical order, the two pressed images of lower-case ending where the map
// puts them) and the screens on which the mode choice's picture sits lower.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

// The mode choice's picture sits 24 units lower on some screens, by their pixels.
TEST(ModeChoice, ThePictureSitsLowerOnTheScreensThatAskForIt) {
    struct Case {
        int width, height;
        float offset;
    };
    const Case cases[] = {
        {480, 800, 24},  {768, 1024, 24}, {800, 1280, 24}, {1200, 1920, 24},
        {640, 1136, 0},  {640, 960, 0},   {720, 1280, 0},  {1080, 1920, 0},
        {1536, 2048, 0}, {1242, 2208, 0}, {1600, 2560, 0}, {1080, 1980, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pollen::mode_picture_offset(c.width, c.height), c.offset)
            << c.width << "x" << c.height;
}

}  // namespace
