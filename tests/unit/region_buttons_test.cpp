// The region map's button table: every button names a region of the code table, each region has
// one button, in alphabetical order, and the two pressed images of lower-case ending are where
// the map puts them.
#include <gtest/gtest.h>

#include <set>
#include <string>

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
