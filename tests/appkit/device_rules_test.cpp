// The tables that adapt the app to a device: layout height, device class, the gate's scroll
// height, the home cover, and a device profile for every screen they name.
#include <gtest/gtest.h>

#include "appkit/device_rules.h"
#include "platform/device/device_profile.h"

namespace {

using appkit::PixelSize;

struct GateCase {
    PixelSize screen;
    int delta_view;
};

TEST(DeviceRules, GateScrollHeightCorrectionByScreen) {
    // Height alone does not settle the result: 720x1280 gives 0 but 800x1280 gives 60, and
    // 1080x1920 gives 0 but 1200x1920 gives 60.
    const GateCase cases[] = {
        {{480, 800}, -30},  {{640, 960}, -50}, {{800, 1280}, 60}, {{720, 1280}, 0},
        {{1200, 1920}, 60}, {{1080, 1920}, 0}, {{768, 1024}, 60}, {{1536, 2048}, 60},
        {{640, 1136}, 0},   {{750, 1334}, 0},  {{1600, 2560}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appkit::delta_view_for(c.screen), c.delta_view)
            << c.screen.width << "x" << c.screen.height;
}

// The bound is exclusive: a height of 960 still gives 480, and 961 is the first to give 568.
TEST(DeviceRules, LayoutHeightIsTallAbove960Pixels) {
    EXPECT_EQ(appkit::delta_height_for({640, 960}), 480);
    EXPECT_EQ(appkit::delta_height_for({640, 961}), 568);
    EXPECT_EQ(appkit::delta_height_for({480, 800}), 480);
    EXPECT_EQ(appkit::delta_height_for({1536, 2048}), 568);
}

// delta_height is an input here, set by the rule tested above (480 up to 960 pixels high, 568
// beyond); image and height are what cover_for must return.
struct CoverCase {
    PixelSize screen;
    int delta_height;
    const char* image;
    float height;
};

TEST(DeviceRules, CoverBySize) {
    // The picture does not follow from the layout height alone: 640x960 has layout height 480 yet
    // takes cover5.jpg, at height 570. Nor does the picture fix the height, since cover5.jpg
    // appears at 500, 512, 560, 568 and 570.
    const CoverCase cases[] = {
        {{480, 800}, 480, "assets/cover4.jpg", 512},
        {{640, 960}, 480, "assets/cover5.jpg", 570},
        {{768, 1024}, 568, "assets/cover_ipad.jpg", 512},
        {{800, 1280}, 568, "assets/cover5.jpg", 512},
        {{720, 1280}, 568, "assets/cover5.jpg", 560},
        {{750, 1334}, 568, "assets/cover5.jpg", 560},
        {{1152, 1536}, 568, "assets/cover5.jpg", 500},
        {{1200, 1920}, 568, "assets/cover5.jpg", 512},
        {{1080, 1920}, 568, "assets/cover5.jpg", 560},
        {{1536, 2048}, 568, "assets/cover_ipad.jpg", 512},
        {{1600, 2560}, 568, "assets/cover5.jpg", 512},
        {{1440, 3040}, 568, "assets/cover5.jpg", 512},
        // Sizes no row names get the cover of their layout height, filling it.
        {{640, 1136}, 568, "assets/cover5.jpg", 568},
        {{320, 480}, 480, "assets/cover4.jpg", 480},
    };
    for (const auto& c : cases) {
        auto cover = appkit::cover_for(c.screen, c.delta_height);
        EXPECT_EQ(cover.image, c.image) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(cover.height, c.height) << c.screen.width << "x" << c.screen.height;
    }
}

TEST(DeviceRules, TabletWhenEitherVisibleSideReaches1024) {
    struct Case {
        const char* model;
        int w, h;
        bool tablet;
    };
    const Case cases[] = {
        // The rule looks at pixels only, so a tall phone counts as a tablet too.
        {"iPhone", 640, 1136, true},   {"iPad", 768, 1024, true},      {"iPad", 1536, 2048, true},
        {"Nexus 5", 1080, 1920, true}, {"Nexus One", 480, 800, false}, {"Wide", 1024, 1000, true},
        {"Wide", 1023, 1000, false},   {"iPhone", 640, 960, false},
    };
    for (const auto& c : cases) {
        // The class is worked out from display metrics rather than raw pixels, so content size,
        // origin and scale together must give back the visible size closely enough to keep 1023
        // and 1024 apart.
        auto m =
            platform::compute_metrics(platform::display_config_for(c.model, c.w, c.h), c.w, c.h);
        auto dc = appkit::device_class_for(m.content_width, m.content_height, m.screen_origin_x,
                                           m.screen_origin_y, m.content_scale_x, m.content_scale_y);
        EXPECT_EQ(dc.is_tablet, c.tablet) << c.model << " " << c.w << "x" << c.h;
        // Both scales are exact in binary, so plain equality holds.
        EXPECT_EQ(dc.gui_scale, c.tablet ? 0.5 : 1.0);
    }
}

TEST(DeviceProfiles, EveryDeviceRowHasAProfile) {
    // One profile for each screen the device tables name.
    const PixelSize needed[] = {{480, 800},   {640, 960},   {640, 1136}, {750, 1334},  {768, 1024},
                                {1536, 2048}, {720, 1280},  {800, 1280}, {1080, 1920}, {1200, 1920},
                                {1600, 2560}, {1152, 1536}, {1080, 1980}};
    for (const auto& size : needed) {
        bool found = false;
        // Both sides have to match within one profile; |= keeps an earlier match when later
        // profiles differ.
        for (const auto& p : platform::device_profiles())
            found |= p.pixel_width == size.width && p.pixel_height == size.height;
        EXPECT_TRUE(found) << size.width << "x" << size.height;
    }
}

TEST(DeviceRules, ArtworkAdaptationLaterRowsOverride) {
    // The first two pictures are the starting choice by layout height; each row then applies to
    // the screens it names. A row with nullopt changes the offset and leaves the picture as it
    // was.
    appkit::ArtworkRule rule{"assets/base.jpg",
                             "assets/tall.jpg",
                             {{appkit::DeviceRow::Height800, std::string("assets/a800.jpg"), 5},
                              {appkit::DeviceRow::Height1024Or2048, std::nullopt, -12},
                              {appkit::DeviceRow::Height1980, std::string("assets/a1980.jpg"), 7}}};
    struct Case {
        PixelSize s;
        int dh;
        const char* image;
        float offset;
    };
    // 768x1024 starts from tall.jpg because its layout height is 568, and its row only moves the
    // offset to -12; 480x800 starts from base.jpg and its row replaces that with a800.jpg at
    // offset 5. 640x1136 matches no row and keeps tall.jpg at 0.
    const Case cases[] = {
        {{640, 1136}, 568, "assets/tall.jpg", 0},    {{640, 960}, 480, "assets/base.jpg", 0},
        {{480, 800}, 480, "assets/a800.jpg", 5},     {{768, 1024}, 568, "assets/tall.jpg", -12},
        {{1536, 2048}, 568, "assets/tall.jpg", -12}, {{1080, 1980}, 568, "assets/a1980.jpg", 7},
    };
    for (const auto& c : cases) {
        auto got = appkit::adapt_artwork(rule, c.s, c.dh);
        EXPECT_EQ(got.image, c.image) << c.s.width << "x" << c.s.height;
        EXPECT_EQ(got.offset, c.offset) << c.s.width << "x" << c.s.height;
    }
}

}  // namespace
