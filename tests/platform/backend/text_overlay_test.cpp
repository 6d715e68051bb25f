// Where a page's box over a text field lands: the field's frame in device pixels, inside the
// frame's inset, mapped onto the canvas as the page lays it out (CSS pixels), with the field's
// text size and the padding before its text.
#include <gtest/gtest.h>

#include "platform/backend/text_overlay.h"

namespace {

using namespace platform;

DisplayMetrics metrics(float scale, float origin_x = 0, float origin_y = 0) {
    DisplayMetrics m{};
    m.scale_x = m.scale_y = scale;
    m.origin_px_x = origin_x;
    m.origin_px_y = origin_y;
    return m;
}

TEST(TextOverlayBox, TheFieldsFrameMapsOntoTheCanvasAsThePageShowsIt) {
    TextInputContent content;
    content.style.size = 18;
    content.inset = 1;
    content.padding = 6;
    // The label field of an iPhone 5: 280 × 30 units at (20, 115), 2 pixels a unit.
    const SDL_Rect frame{40, 230, 560, 60};
    struct Case {
        const char* name;
        CanvasPlacement canvas;
        OverlayBox want;
    };
    const Case cases[] = {
        {"a pixel a CSS pixel, at the page's corner",
         {0, 0, 640, 1136, 640, 1136},
         {42, 232, 556, 56, 36, 10}},
        {"shown at half size (2 device pixels a CSS pixel)",
         {0, 0, 320, 568, 640, 1136},
         {21, 116, 278, 28, 18, 5}},
        {"centred on a wide page and scrolled",
         {100, -50, 320, 568, 640, 1136},
         {121, 66, 278, 28, 18, 5}},
        {"stretched wider than tall", {0, 0, 640, 568, 640, 1136}, {42, 116, 556, 28, 18, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = overlay_box(frame, content, metrics(2), c.canvas);
        ASSERT_TRUE(box);
        EXPECT_FLOAT_EQ(box->left, c.want.left);
        EXPECT_FLOAT_EQ(box->top, c.want.top);
        EXPECT_FLOAT_EQ(box->width, c.want.width);
        EXPECT_FLOAT_EQ(box->height, c.want.height);
        EXPECT_FLOAT_EQ(box->font_px, c.want.font_px);
        EXPECT_FLOAT_EQ(box->padding_px, c.want.padding_px);
    }
}

TEST(TextOverlayBox, ACanvasNotLaidOutHasNoBoxAndAFrameThinnerThanItsInsetNone) {
    TextInputContent content;
    content.inset = 4;
    const SDL_Rect frame{10, 10, 100, 30};
    EXPECT_FALSE(overlay_box(frame, content, metrics(1), {0, 0, 0, 0, 640, 1136}));
    EXPECT_FALSE(overlay_box(frame, content, metrics(1), {0, 0, 320, 568, 0, 0}));
    auto thin =
        overlay_box(SDL_Rect{10, 10, 6, 6}, content, metrics(1), {0, 0, 640, 1136, 640, 1136});
    ASSERT_TRUE(thin);
    EXPECT_FLOAT_EQ(thin->width, 0);
    EXPECT_FLOAT_EQ(thin->height, 0);
    EXPECT_FLOAT_EQ(thin->padding_px, 0) << "no padding inside an inset larger than it";
}

}  // namespace
