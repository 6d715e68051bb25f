/*
 * Derives layout values from a device's model name, content metrics or pixel size. The size rules
 * are mostly tables of exact sizes with a fallback, so an unlisted screen still gets a usable
 * answer. The layout height comes first in the chain: the cover and artwork rules take it as an
 * argument and use it to choose between the tall and the base picture.
 */
#include "appkit/device_rules.h"

#include <cmath>
#include <functional>

namespace appkit {

// Searching backwards from position 0 can only match at the very start, which makes this a prefix
// test. An empty model name does not match and so counts as Android.
bool is_android(const std::string& model) {
    return model.rfind("iP", 0) != 0;
}

// The limit itself belongs to the shorter layout: a height of 960 gives 480, and 961 gives 568.
int delta_height_for(PixelSize screen) {
    return screen.height > 960 ? 568 : 480;
}

DeviceClass device_class_for(float content_width, float content_height, float screen_origin_x,
                             float screen_origin_y, float content_scale_x, float content_scale_y) {
    // Content of 320 by 480 with no origin offset and a scale of 0.3125 gives 1024 by 1536 pixels,
    // a tablet with GUI scale 0.5; at a scale of 0.5 it gives 640 by 960, not a tablet. A negative
    // origin enlarges the result. Neither scale may be zero.
    const long w = std::lround((content_width - 2 * screen_origin_x) / content_scale_x);
    const long h = std::lround((content_height - 2 * screen_origin_y) / content_scale_y);
    const bool tablet = w >= 1024 || h >= 1024;
    return {tablet, tablet ? 0.5 : 1.0};
}

namespace {

struct SizeRow {
    std::function<bool(PixelSize)> matches;
    int value;
};

bool height_is(PixelSize s, int h) {
    return s.height == h;
}

}  // namespace

// An adjustment for the listed sizes and 0 for the rest. Two rows also ask for a width: 800 by
// 1280 gives 60, while 720 by 1280 falls through to 0.
int delta_view_for(PixelSize screen) {
    static const std::vector<SizeRow> rows = {
        {[](PixelSize s) { return height_is(s, 800); }, -30},
        {[](PixelSize s) { return height_is(s, 960); }, -50},
        {[](PixelSize s) { return s.height == 1280 && s.width == 800; }, 60},
        {[](PixelSize s) { return s.height == 1920 && s.width == 1200; }, 60},
        {[](PixelSize s) { return s.height == 1024 || s.height == 2048; }, 60},
    };
    for (const auto& row : rows)
        if (row.matches(screen)) return row.value;
    return 0;
}

Cover cover_for(PixelSize screen, int delta_height) {
    struct CoverRow {
        std::function<bool(PixelSize)> matches;
        Cover cover;
    };
    // At most one row matches; every row but the last asks for the exact size.
    static const std::vector<CoverRow> rows = {
        {[](PixelSize s) { return s.height == 800; }, {"assets/cover4.jpg", 512}},
        {[](PixelSize s) { return s.height == 960; }, {"assets/cover5.jpg", 570}},
        {[](PixelSize s) { return s.height == 1024; }, {"assets/cover_ipad.jpg", 512}},
        {[](PixelSize s) { return s.height == 1280 && s.width == 800; },
         {"assets/cover5.jpg", 512}},
        {[](PixelSize s) { return s.height == 1280; }, {"assets/cover5.jpg", 560}},
        {[](PixelSize s) { return s.height == 1334; }, {"assets/cover5.jpg", 560}},
        {[](PixelSize s) { return s.height == 1536; }, {"assets/cover5.jpg", 500}},
        {[](PixelSize s) { return s.height == 1920 && s.width == 1200; },
         {"assets/cover5.jpg", 512}},
        {[](PixelSize s) { return s.height == 1920; }, {"assets/cover5.jpg", 560}},
        {[](PixelSize s) { return s.height == 2048; }, {"assets/cover_ipad.jpg", 512}},
        {[](PixelSize s) { return s.height >= 2560; }, {"assets/cover5.jpg", 512}},
    };
    // The first match wins, so a row that also tests the width must stay ahead of the row for its
    // height alone: 800 by 1280 gets a cover 512 high, and 720 by 1280 gets 560.
    for (const auto& row : rows)
        if (row.matches(screen)) return row.cover;
    // A screen no row names gets the cover drawn for its layout height, filling it.
    return {delta_height > 567 ? "assets/cover5.jpg" : "assets/cover4.jpg",
            static_cast<float>(delta_height)};
}

bool device_row_matches(DeviceRow row, PixelSize s) {
    switch (row) {
        case DeviceRow::Height800:
            return s.height == 800;
        case DeviceRow::Height960:
            return s.height == 960;
        case DeviceRow::Height1280Width800:
            return s.height == 1280 && s.width == 800;
        case DeviceRow::Height1980:
            return s.height == 1980;
        case DeviceRow::Height1920Width1200:
            return s.height == 1920 && s.width == 1200;
        case DeviceRow::Height1024Or2048:
            return s.height == 1024 || s.height == 2048;
    }
    return false;
}

// Starts from the tall or base picture at offset 0, then applies the overrides of the matching
// row. On a 768 by 1024 screen with layout height 568, an override for Height1024Or2048 with no
// image and offset 10 keeps the tall picture and moves it by 10.
ArtworkChoice adapt_artwork(const ArtworkRule& rule, PixelSize screen, int delta_height) {
    ArtworkChoice choice{delta_height > 567 ? rule.tall_image : rule.base_image, 0};
    static const DeviceRow order[] = {DeviceRow::Height800,           DeviceRow::Height960,
                                      DeviceRow::Height1280Width800,  DeviceRow::Height1980,
                                      DeviceRow::Height1920Width1200, DeviceRow::Height1024Or2048};
    for (DeviceRow row : order) {
        if (!device_row_matches(row, screen)) continue;
        for (const auto& o : rule.overrides) {
            if (o.row != row) continue;
            // A missing image keeps the picture chosen so far, but the offset is replaced every
            // time. If a rule lists the same row twice, the later entry therefore decides the
            // offset.
            if (o.image) choice.image = *o.image;
            choice.offset = o.offset;
        }
    }
    return choice;
}

}  // namespace appkit
