// A JPEG decoded for the size it is drawn at: libjpeg-turbo gives the smallest eighth of the file's
// size that still covers what is asked on both sides, the file's own size is told back, and what
// comes out at half is the picture itself (near the whole decoding averaged two by two); a PNG, or
// no size asked, is decoded whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/backend/picture_file.h"

namespace {

using namespace platform;

const std::filesystem::path kJpeg =
    std::filesystem::path(RESPIRELLO_RESOURCES) / "assets/REGIONI_nuova@4x.jpg";

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
};

Decoded decode(const std::filesystem::path& file, DecodeSize* size) {
    Decoded d;
    std::string why;
    const bool ok = decode_picture(
        file,
        [&d](int w, int h, bool, int* pitch) -> unsigned char* {
            d.w = w;
            d.h = h;
            d.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            *pitch = w * 4;
            return reinterpret_cast<unsigned char*>(d.pixels.data());
        },
        &why, size);
    EXPECT_TRUE(ok) << why;
    return d;
}

TEST(PictureDecodeSize, AJpegComesOutAtTheSmallestEighthThatCoversWhatIsAsked) {
    const Decoded whole = decode(kJpeg, nullptr);
    ASSERT_GT(whole.w, 64);
    auto eighths = [&](int n) { return (whole.w * n + 7) / 8; };
    struct Case {
        int at_least_w, at_least_h;
        int eighths;
    };
    const Case cases[] = {
        {0, 0, 8},                          // nothing asked: whole
        {whole.w, whole.h, 8},              // its own size
        {whole.w / 2, whole.h / 2, 4},      // half
        {whole.w / 2 + 1, whole.h / 2, 5},  // a pixel more than half across
        {whole.w / 4, whole.h / 2 + 1, 5},  // the taller side decides
        {1, 1, 1},                          // a thumbnail
        {whole.w * 2, whole.h * 2, 8},      // larger than the file: whole, scaled up later
    };
    for (const auto& c : cases) {
        DecodeSize size{c.at_least_w, c.at_least_h};
        const Decoded d = decode(kJpeg, &size);
        EXPECT_EQ(d.w, eighths(c.eighths)) << c.at_least_w << "x" << c.at_least_h;
        EXPECT_EQ(size.file_width, whole.w);
        EXPECT_EQ(size.file_height, whole.h);
        EXPECT_GE(d.w, std::min(c.at_least_w, whole.w));
        EXPECT_GE(d.h, std::min(c.at_least_h, whole.h));
    }
}

TEST(PictureDecodeSize, HalfIsThePictureAtHalfAndAPngIsDecodedWhole) {
    const Decoded whole = decode(kJpeg, nullptr);
    DecodeSize size{whole.w / 2, whole.h / 2};
    const Decoded half = decode(kJpeg, &size);
    // Each pixel of the half near the mean of the four it stands for.
    long off = 0, count = 0;
    for (int y = 0; y + 1 < half.h && 2 * y + 1 < whole.h; y += 7)
        for (int x = 0; x + 1 < half.w && 2 * x + 1 < whole.w; x += 7) {
            for (int shift : {0, 8, 16}) {
                long sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (whole.at(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                const long h = (half.at(x, y) >> shift) & 0xFF;
                off += std::labs(h - sum / 4);
                ++count;
            }
        }
    ASSERT_GT(count, 100);
    EXPECT_LT(static_cast<double>(off) / static_cast<double>(count), 6.0);
    const auto png = std::filesystem::path(RESPIRELLO_RESOURCES) / "assets/ABRUZZO@4x.png";
    const Decoded png_whole = decode(png, nullptr);
    DecodeSize png_size{1, 1};
    const Decoded png_small = decode(png, &png_size);
    EXPECT_EQ(png_small.w, png_whole.w);
    EXPECT_EQ(png_size.file_width, png_whole.w);
}

}  // namespace
