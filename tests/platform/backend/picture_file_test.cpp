// Reading the app's pictures without a general image library: PNG pixels come back exactly as
// written (alpha kept), a JPEG of the installation decodes whole to opaque pixels, and a picture
// cut short, emptied, of another kind or missing is refused with a reason, both by the decoder
// and by the check that reads only a picture's header and end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/picture_file.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class PictureFiles : public ::testing::Test {
  protected:
    PictureFiles()
        : dir(fs::temp_directory_path() / ("respirello-pictures-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~PictureFiles() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string bytes_of(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    }
    // A PNG of w × 1 ARGB pixels, through the app's own writer.
    fs::path png(const std::string& name, std::vector<uint32_t> argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            argb.data(), static_cast<int>(argb.size()), 1, 32, static_cast<int>(argb.size() * 4),
            SDL_PIXELFORMAT_ARGB8888);
        std::string error;
        EXPECT_TRUE(save_png(s, dir / name, &error)) << error;
        SDL_FreeSurface(s);
        return dir / name;
    }
    static const uint32_t* row(SDL_Surface* s, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                 static_cast<ptrdiff_t>(y) * s->pitch);
    }
    fs::path dir;
    const fs::path jpeg = fs::path(RESPIRELLO_RESOURCES) / "assets" / "cover5@2.jpg";
};

TEST_F(PictureFiles, PngPixelsComeBackAsWrittenWithTheirAlpha) {
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000,
                                          0x40123456};
    auto file = png("mixed.png", pixels);
    std::string why;
    SDL_Surface* s = load_picture(file, &why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(s->w, 5);
    ASSERT_EQ(s->h, 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(row(s, 0)[x], pixels[static_cast<size_t>(x)]) << x;
    SDL_FreeSurface(s);
    EXPECT_EQ(check_picture(file), std::nullopt);
}

TEST_F(PictureFiles, AJpegOfTheInstallationDecodesWholeAndOpaque) {
    std::string why;
    SDL_Surface* s = load_picture(jpeg, &why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGB888);
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 1140);
    // Not one row left grey: the last rows differ from the decoder's fill for missing data.
    bool varied = false;
    for (int x = 1; x < s->w && !varied; ++x)
        varied = (row(s, s->h - 1)[x] & 0xFFFFFF) != (row(s, s->h - 1)[0] & 0xFFFFFF) ||
                 (row(s, s->h - 1)[x] & 0xFFFFFF) != 0x808080;
    EXPECT_TRUE(varied);
    SDL_FreeSurface(s);
    EXPECT_EQ(check_picture(jpeg), std::nullopt);
}

TEST_F(PictureFiles, BrokenPicturesAreRefusedWithAReason) {
    const std::string png_bytes =
        bytes_of(png("whole.png", std::vector<uint32_t>(300, 0xFF336699)));
    const std::string jpeg_bytes = bytes_of(jpeg);
    ASSERT_GT(png_bytes.size(), 40u);
    struct Case {
        const char* name;
        std::string content;
        const char* reason;  // what the check says, or null for any reason
    };
    const Case cases[] = {
        {"jpeg-third.jpg", jpeg_bytes.substr(0, jpeg_bytes.size() / 3), "the file is cut short"},
        {"jpeg-tail.jpg", jpeg_bytes.substr(0, jpeg_bytes.size() - 2), "the file is cut short"},
        {"png-third.png", png_bytes.substr(0, png_bytes.size() / 3), "the file is cut short"},
        {"png-no-end.png", png_bytes.substr(0, png_bytes.size() - 12), "the file is cut short"},
        {"empty.png", "", "not a PNG or JPEG picture"},
        {"text.png", std::string(400, 'x'), "not a PNG or JPEG picture"},
        // A JPEG's start and end around nothing that decodes.
        {"hollow.jpg", jpeg_bytes.substr(0, 4) + std::string(200, '\0') + "\xFF\xD9", nullptr},
    };
    for (const auto& c : cases) {
        auto file = write(c.name, c.content);
        std::string why;
        SDL_Surface* s = load_picture(file, &why);
        EXPECT_EQ(s, nullptr) << c.name;
        if (s) SDL_FreeSurface(s);
        EXPECT_FALSE(why.empty()) << c.name;
        auto fault = check_picture(file);
        ASSERT_TRUE(fault.has_value()) << c.name;
        if (c.reason) {
            EXPECT_EQ(*fault, c.reason) << c.name;
        }
    }
    std::string why;
    EXPECT_EQ(load_picture(dir / "missing.png", &why), nullptr);
    EXPECT_EQ(check_picture(dir / "missing.png"), std::optional<std::string>("no such file"));
}

TEST_F(PictureFiles, AHeaderLongerThanThePartTheCheckReadsIsJudgedOnTheWholeFile) {
    // A private ancillary chunk of 100 KiB between the header and the pixels: decoders skip it.
    std::string bytes = bytes_of(png("small.png", {0xFF00FF00, 0xFF0000FF}));
    const size_t after_header = 8 + 4 + 4 + 13 + 4;
    const uint32_t length = 100 * 1024;
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<char>((length >> shift) & 0xFF));
    chunk += "prIv" + std::string(length, 'm') + std::string(4, '\0');  // checksum not checked
    bytes.insert(after_header, chunk);
    auto file = write("long-header.png", bytes);
    EXPECT_EQ(check_picture(file), std::nullopt);
    std::string why;
    SDL_Surface* s = load_picture(file, &why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_EQ(row(s, 0)[1], 0xFF0000FFu);
    SDL_FreeSurface(s);
}

}  // namespace
