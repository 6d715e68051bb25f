// The filter that scales pictures: the same size copies exactly, a flat picture stays flat at any
// size, a transparent pixel's colour never bleeds into its neighbours (premultiplied), a picture
// made smaller averages what it loses, and one made larger runs between its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend/picture_scale.h"

namespace {

using platform::ConstPixelRows;
using platform::PixelRows;
using platform::resample;

std::vector<uint32_t> scaled(const std::vector<uint32_t>& from, int w, int h, int to_w, int to_h,
                             bool alpha) {
    std::vector<uint32_t> out(static_cast<size_t>(to_w * to_h));
    resample(ConstPixelRows{from.data(), w, h, w}, PixelRows{out.data(), to_w, to_h, to_w}, alpha);
    return out;
}

uint32_t byte(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

TEST(PictureScale, TheSameSizeCopiesAndAFlatPictureStaysFlat) {
    const std::vector<uint32_t> noise = {0x12345678, 0xFF00FF00, 0x80FFFFFF,
                                         0x00000000, 0xFFABCDEF, 0x01020304};
    EXPECT_EQ(scaled(noise, 3, 2, 3, 2, true), noise);
    // Without alpha the top byte is ignored and written opaque.
    EXPECT_EQ(scaled({0x00112233}, 1, 1, 1, 1, false), std::vector<uint32_t>{0xFF112233});
    struct Case {
        int w, h, to_w, to_h;
    };
    const Case sizes[] = {{1, 1, 7, 3}, {5, 4, 3, 2}, {64, 48, 68, 51}, {48, 64, 17, 90}};
    for (const auto& c : sizes) {
        const std::vector<uint32_t> flat(static_cast<size_t>(c.w * c.h), 0xC0336699);
        for (uint32_t p : scaled(flat, c.w, c.h, c.to_w, c.to_h, true))
            ASSERT_EQ(p, 0xC0336699u) << c.w << "x" << c.h << " to " << c.to_w << "x" << c.to_h;
    }
}

TEST(PictureScale, TransparentPixelsLendNoColour) {
    // Opaque white beside fully transparent red: in between, white fading out, never pink.
    const std::vector<uint32_t> edge = {0xFFFFFFFF, 0xFFFFFFFF, 0x00FF0000, 0x00FF0000};
    for (uint32_t p : scaled(edge, 4, 1, 7, 1, true)) {
        if (byte(p, 24) == 0) continue;
        EXPECT_EQ(byte(p, 8), 255u) << std::hex << p;
        EXPECT_EQ(byte(p, 0), 255u) << std::hex << p;
    }
}

TEST(PictureScale, SmallerAveragesAndLargerRunsBetween) {
    // A checker of black and white two pixels to one: grey, not one of them.
    const std::vector<uint32_t> checker = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    const uint32_t grey = scaled(checker, 2, 2, 1, 1, false)[0];
    EXPECT_NEAR(static_cast<int>(byte(grey, 16)), 128, 2);
    // Thin stripes a third as wide: every output pixel is the mean of three, all the same.
    std::vector<uint32_t> stripes;
    stripes.reserve(30);
    for (int i = 0; i < 30; ++i) stripes.push_back(i % 3 == 0 ? 0xFFFFFFFF : 0xFF000000);
    for (uint32_t p : scaled(stripes, 30, 1, 10, 1, false))
        EXPECT_NEAR(static_cast<int>(byte(p, 8)), 85, 45) << std::hex << p;
    // Black to white made four times as wide: a ramp that only rises, with values in between.
    const auto ramp = scaled({0xFF000000, 0xFFFFFFFF}, 2, 1, 8, 1, false);
    int between = 0;
    for (size_t i = 1; i < ramp.size(); ++i) {
        EXPECT_GE(byte(ramp[i], 0), byte(ramp[i - 1], 0));
        between += byte(ramp[i], 0) > 0 && byte(ramp[i], 0) < 255;
    }
    EXPECT_GE(between, 3);
}

}  // namespace
