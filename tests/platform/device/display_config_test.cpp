// The display configuration of a device: the content's height, the scaling and the pictures'
// suffix by model and shape, and where the content lies on the screen.
#include <gtest/gtest.h>

#include "platform/device/device_profile.h"

namespace {

TEST(DisplayConfig, RowsByModelAndShape) {
    struct Case {
        const char* model;
        int w, h;
        float content_height;
        platform::Scaling scaling;
        const char* suffix;
    };
    using platform::Scaling;
    const Case cases[] = {
        {"iPad", 768, 1024, 480, Scaling::Letterbox, "@2x"},
        {"iPad", 1536, 2048, 480, Scaling::Letterbox, "@4x"},
        {"iPhone", 640, 1136, 568, Scaling::Letterbox, "@2"},
        {"iPhone", 640, 960, 480, Scaling::Letterbox, "@2"},
        {"iPhone", 320, 480, 480, Scaling::Letterbox, ""},
        {"iPhone", 1242, 2208, 568, Scaling::Letterbox, "@4x"},
        {"GT-I9300", 720, 1280, 570, Scaling::ZoomStretch, "@2"},
        {"Nexus 5", 1080, 1920, 570, Scaling::ZoomStretch, "@4x"},
        {"Nexus One", 480, 800, 512, Scaling::ZoomStretch, ""},
        {"Nexus 7", 800, 1280, 512, Scaling::ZoomStretch, "@2"},
        {"Nexus 10", 1600, 2560, 512, Scaling::ZoomStretch, "@4x"},
        // A name beginning "iP" is enough; an "iPad" one wins over the height rule.
        {"iPod touch", 640, 1136, 568, Scaling::Letterbox, "@2"},
        {"iPad mini", 1536, 2048, 480, Scaling::Letterbox, "@4x"},
    };
    for (const auto& c : cases) {
        auto config = platform::display_config_for(c.model, c.w, c.h);
        auto m = platform::compute_metrics(config, c.w, c.h);
        EXPECT_EQ(config.content_height, c.content_height) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(config.scaling, c.scaling) << c.model;
        EXPECT_EQ(m.image_suffix, c.suffix) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(m.suffix_fallbacks.back(), "");
    }
}

TEST(DisplayConfig, LetterboxCentresTheContentAndStretchFillsTheScreen) {
    // An iPad is 4:3, the content 2:3: bars left and right.
    auto ipad =
        platform::compute_metrics(platform::display_config_for("iPad", 768, 1024), 768, 1024);
    EXPECT_FLOAT_EQ(ipad.scale_x, ipad.scale_y);
    EXPECT_FLOAT_EQ(ipad.origin_px_y, 0);
    EXPECT_NEAR(ipad.origin_px_x, (768 - 320 * 1024.0 / 480) / 2, 1e-3);
    EXPECT_LT(ipad.screen_origin_x, 0);

    auto nexus =
        platform::compute_metrics(platform::display_config_for("Nexus 7", 800, 1280), 800, 1280);
    EXPECT_FLOAT_EQ(nexus.origin_px_x, 0);
    EXPECT_FLOAT_EQ(nexus.origin_px_y, 0);
    EXPECT_FLOAT_EQ(nexus.scale_x * 320, 800);
    EXPECT_FLOAT_EQ(nexus.scale_y * 512, 1280);
}

}  // namespace
