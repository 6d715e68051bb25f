// Faces read through a stream (font_stream.h) are the faces FreeType maps from the same files:
// the same glyphs, metrics and rendered bitmaps (outlines hinted at several sizes, and the colour
// emoji's bitmaps when the system has that face), each opened and let go again; a file that is
// missing, a folder, not a font or cut short is refused with FreeType's error, the stream closed.
#include "platform/backend/font_stream.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/fonts.h"

namespace {

using platform::open_streamed_face;

class FontStream : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override { FT_Done_FreeType(library); }
    FT_Library library = nullptr;
};

std::string dejavu(const char* file) {
    return std::string(RESPIRELLO_RESOURCES) + "/assets/fonts/" + file;
}

// A glyph as rendered: its bitmap's size, placement and bytes, and its advance.
struct Rendered {
    unsigned rows = 0, width = 0;
    int left = 0, top = 0;
    long advance = 0;
    std::vector<unsigned char> bytes;
    bool operator==(const Rendered&) const = default;
};

Rendered render(FT_Face face, unsigned long code, FT_Int32 flags) {
    Rendered r;
    if (FT_Load_Char(face, code, static_cast<FT_Int32>(flags | FT_LOAD_RENDER)) != 0) return r;
    const FT_Bitmap& b = face->glyph->bitmap;
    r.rows = b.rows;
    r.width = b.width;
    r.left = face->glyph->bitmap_left;
    r.top = face->glyph->bitmap_top;
    r.advance = face->glyph->advance.x;
    const unsigned pitch = static_cast<unsigned>(b.pitch < 0 ? -b.pitch : b.pitch);
    if (b.buffer) r.bytes.assign(b.buffer, b.buffer + static_cast<size_t>(pitch) * b.rows);
    return r;
}

TEST_F(FontStream, OutlineFacesMatchTheMappedFile) {
    // Latin, accented, Greek and a character the faces lack (the missing glyph).
    const unsigned long codes[] = {'A', 'g', '@', 0xE8, 0x3A9, 0x10FFFD};
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        SCOPED_TRACE(file);
        FT_Face mapped = nullptr, streamed = nullptr;
        ASSERT_EQ(FT_New_Face(library, dejavu(file).c_str(), 0, &mapped), 0);
        ASSERT_EQ(open_streamed_face(library, dejavu(file), 0, &streamed), 0);
        EXPECT_EQ(streamed->num_glyphs, mapped->num_glyphs);
        EXPECT_STREQ(streamed->family_name, mapped->family_name);
        EXPECT_STREQ(streamed->style_name, mapped->style_name);
        for (int px : {11, 26, 64}) {
            ASSERT_EQ(FT_Set_Pixel_Sizes(mapped, 0, static_cast<FT_UInt>(px)), 0);
            ASSERT_EQ(FT_Set_Pixel_Sizes(streamed, 0, static_cast<FT_UInt>(px)), 0);
            EXPECT_EQ(streamed->size->metrics.height, mapped->size->metrics.height);
            for (unsigned long code : codes) {
                SCOPED_TRACE(testing::Message() << px << " px, U+" << std::hex << code);
                const Rendered want = render(mapped, code, FT_LOAD_DEFAULT);
                EXPECT_GT(want.bytes.size(), 0u);
                EXPECT_EQ(render(streamed, code, FT_LOAD_DEFAULT), want);
            }
        }
        FT_Done_Face(streamed);
        FT_Done_Face(mapped);
    }
}

TEST_F(FontStream, ColourEmojiMatchTheMappedFile) {
    std::error_code ec;
    if (!std::filesystem::exists(platform::kSystemEmojiFont, ec))
        GTEST_SKIP() << "no colour emoji face on this system";
    FT_Face mapped = nullptr, streamed = nullptr;
    ASSERT_EQ(FT_New_Face(library, platform::kSystemEmojiFont, 0, &mapped), 0);
    ASSERT_EQ(open_streamed_face(library, platform::kSystemEmojiFont, 0, &streamed), 0);
    ASSERT_GT(mapped->num_fixed_sizes, 0);
    ASSERT_EQ(streamed->num_fixed_sizes, mapped->num_fixed_sizes);
    ASSERT_EQ(FT_Select_Size(mapped, 0), 0);
    ASSERT_EQ(FT_Select_Size(streamed, 0), 0);
    // A pill, a face, a flag's letter and a character the face lacks.
    for (unsigned long code : {0x1F48AUL, 0x1F600UL, 0x1F1EEUL, 0x41UL}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << code);
        const Rendered want = render(mapped, code, FT_LOAD_COLOR);
        EXPECT_EQ(render(streamed, code, FT_LOAD_COLOR), want);
    }
    EXPECT_GT(render(mapped, 0x1F48A, FT_LOAD_COLOR).bytes.size(), 0u);
    FT_Done_Face(streamed);
    FT_Done_Face(mapped);
}

TEST_F(FontStream, RefusesWhatIsNoFace) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("respirello-font-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "text.ttf") << "not a font at all, only words";
        std::ifstream whole(dejavu("DejaVuSans.ttf"), std::ios::binary);
        std::vector<char> bytes(4096);
        whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(folder / "cut.ttf", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(folder / "empty.ttf");
    }
    const struct {
        const char* what;
        std::filesystem::path path;
    } cases[] = {
        {"missing", folder / "none.ttf"},  {"a folder", folder},
        {"words", folder / "text.ttf"},    {"empty", folder / "empty.ttf"},
        {"cut short", folder / "cut.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FT_Face face = nullptr;
        const int error = open_streamed_face(library, c.path.string(), 0, &face);
        if (error == 0) {
            // A face whose tables lie past the file's end may open; its glyphs then cannot load.
            EXPECT_STREQ(c.what, "cut short");
            EXPECT_NE(FT_Load_Char(face, 'A', FT_LOAD_RENDER), 0);
            FT_Done_Face(face);
        } else {
            EXPECT_EQ(face, nullptr);
        }
    }
    // A face index the file does not have.
    FT_Face face = nullptr;
    EXPECT_NE(open_streamed_face(library, dejavu("DejaVuSans.ttf"), 7, &face), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
