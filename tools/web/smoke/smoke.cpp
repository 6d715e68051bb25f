// The web libraries' smoke program: links every C library of the web build and uses each once,
// printing one line per library ("smoke: NAME VERSION: what it did", with " FAILED" after it when
// it did not) and a last line, "smoke: all N checks passed" or "smoke: N of M checks failed"; the
// exit status is 0 only when all passed. Under Node the drawing goes to a surface; in a browser
// page it also goes to the canvas, with the decoded pictures and a word in the packed font beside
// the rectangle.
#include "tiny_images.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>
#include <sqlite3.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Four bytes in the order r, g, b, a with no padding. png_decodes() has libpng write straight into
// an array of these, so the layout must stay as PNG_FORMAT_RGBA has it.
struct Rgba {
    Uint8 r, g, b, a;
};

// A picture in memory, RGBA by rows, as the pictures and the glyph end up before drawing.
struct Picture {
    int width = 0;
    int height = 0;
    // The pixel at column x of row y is at y * width + x, so the size must be width * height
    // before blit() reads it.
    std::vector<Rgba> pixels;
};

constexpr Rgba kBackground{250, 247, 240, 255};
constexpr Rgba kRectangle{46, 125, 50, 255};
// Covers columns 16 to 111 and rows 12 to 75. The pixels probed in sdl_draws() follow from these
// numbers and must change with them.
constexpr SDL_Rect kRectangleArea{16, 12, 96, 64};
constexpr const char* kFontPath = "/fonts/DejaVuSans.ttf";

// Hands ok back, so that a check can print its line and return its result in one statement.
bool report(bool ok, const std::string& line) {
    std::printf("smoke: %s%s\n", line.c_str(), ok ? "" : " FAILED");
    return ok;
}

// The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and not a wrapped value.
// A tolerance of 0 asks for equality.
bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// Works for surfaces of 32 bits a pixel only. The pitch is in bytes, hence the division by 4: at
// 128 pixels a row it is 512, and pixel (60, 40) is at 40 * 128 + 60 = 5180.
Rgba pixel_at(SDL_Surface* surface, int x, int y) {
    Uint32 value = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    Rgba c{};
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// A null area clears the whole target. A clear ignores the blend mode, while a filled rectangle
// follows it, which window_draws() relies on for translucent pixels.
void fill(SDL_Renderer* renderer, Rgba c, const SDL_Rect* area) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    if (area) {
        SDL_RenderFillRect(renderer, area);
    } else {
        SDL_RenderClear(renderer);
    }
}

bool sdl_draws() {
    SDL_version v;
    SDL_GetVersion(&v);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 128, 96, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    bool ok = renderer != nullptr;
    if (ok) {
        fill(renderer, kBackground, nullptr);
        fill(renderer, kRectangle, &kRectangleArea);
        // The renderer may queue its drawing; presenting carries it out, so it has to come before
        // the surface is read.
        SDL_RenderPresent(renderer);
        // Probes the inside, the far background, the rectangle's last pixel (111, 75) and the
        // first one beyond its corner (112, 76), so a size wrong by one shows up.
        ok = near(pixel_at(surface, 60, 40), kRectangle, 0) &&
             near(pixel_at(surface, 4, 4), kBackground, 0) &&
             near(pixel_at(surface, 111, 75), kRectangle, 0) &&
             near(pixel_at(surface, 112, 76), kBackground, 0);
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    char line[160];
    std::snprintf(line, sizeof line,
                  "SDL2 %d.%d.%d: the software renderer filled a 96x64 rectangle on a surface",
                  v.major, v.minor, v.patch);
    return report(ok, line);
}

bool mixer_starts() {
    const SDL_version* v = Mix_Linked_Version();
    int flags = Mix_Init(MIX_INIT_MP3);
    // Mix_Init returns a mask of the decoders it has, so the MP3 bit is tested by itself. No audio
    // device is opened.
    bool ok = (flags & MIX_INIT_MP3) != 0;
    Mix_Quit();
    char line[160];
    std::snprintf(line, sizeof line, "SDL2_mixer %d.%d.%d: Mix_Init(MIX_INIT_MP3) granted MP3",
                  v->major, v->minor, v->patch);
    return report(ok, line);
}

// The word's glyphs in the packed font, as one picture of dark ink on the background.
bool freetype_draws(Picture& word) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Each step needs the one before it, and the chain stops at the first failure. Handles not
    // reached stay null, which the cleanup below tests. A width of 0 means the same as the height,
    // 28 pixels.
    bool ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kFontPath, 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, 28) == 0;
    FT_Int major = 0, minor = 0, patch = 0;
    if (library) FT_Library_Version(library, &major, &minor, &patch);
    std::string family = ok && face->family_name ? face->family_name : "?";
    int inked = 0;
    if (ok) {
        // Filled only once the font is ready; otherwise the word stays 0 by 0 and blit() draws
        // nothing for it.
        word = Picture{200, 36, std::vector<Rgba>(200 * 36, kBackground)};
        int pen = 2;
        for (const char* c = "Respirello"; *c && ok; ++c) {
            // Every load overwrites the face's one glyph slot, so the bitmap is copied out before
            // the next letter.
            ok = FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER) == 0;
            const FT_GlyphSlot g = face->glyph;
            for (unsigned row = 0; ok && row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int x = pen + g->bitmap_left + static_cast<int>(col);
                    // The baseline is at row 28 and bitmap_top counts upwards from it: a glyph
                    // with a top of 20 starts at row 8.
                    int y = 28 - g->bitmap_top + static_cast<int>(row);
                    // The pitch is signed and can differ from the width, so the index is worked
                    // out in int.
                    unsigned char ink = g->bitmap.buffer[static_cast<int>(row) * g->bitmap.pitch +
                                                         static_cast<int>(col)];
                    if (ink == 0 || x < 0 || y < 0 || x >= word.width || y >= word.height) continue;
                    // Any coverage at all paints a full dark pixel, without smoothing, but only
                    // coverage above 127 counts as inked.
                    word.pixels[static_cast<size_t>(y * word.width + x)] = Rgba{20, 20, 20, 255};
                    inked += ink > 127;
                }
            }
            // The advance is in 64ths of a pixel: 1088 >> 6 moves the pen 17 pixels.
            pen += static_cast<int>(g->advance.x >> 6);
        }
    }
    // Glyphs can load without error and still be blank, so the word must also leave more than 100
    // inked pixels.
    ok = ok && inked > 100;
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    const char* png_glyphs =
#ifdef FT_CONFIG_OPTION_USE_PNG
        "with";
#else
        "without";
#endif
    char line[200];
    std::snprintf(
        line, sizeof line,
        "FreeType %d.%d.%d (%s PNG glyphs): %s from %s drew \"Respirello\", %d pixels inked", major,
        minor, patch, png_glyphs, family.c_str(), kFontPath, inked);
    return report(ok, line);
}

bool png_decodes(Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_memory(&image, kPng, sizeof kPng) != 0;
    if (ok) {
        // Set between the two read calls: the first fills in the size and the file's own format,
        // the second converts to the format asked for here. A row stride of 0 there means rows
        // without gaps, as the vector holds them.
        image.format = PNG_FORMAT_RGBA;
        picture = Picture{static_cast<int>(image.width), static_cast<int>(image.height),
                          std::vector<Rgba>(image.width * image.height)};
        ok = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
    }
    const Rgba expected[] = {
        {230, 57, 70, 255}, {42, 157, 143, 255}, {38, 70, 83, 255}, {255, 255, 255, 128}};
    // The size is checked before the loop, which would otherwise index pixels that may not exist.
    ok = ok && picture.width == 2 && picture.height == 2;
    for (int i = 0; ok && i < 4; ++i)
        ok = near(picture.pixels[static_cast<size_t>(i)], expected[i], 0);
    png_image_free(&image);
    return report(ok, std::string("libpng ") + png_get_libpng_ver(nullptr) +
                          ": decoded a 2x2 RGBA PNG, every pixel exact");
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and the error
// handler casts that to the whole struct to find the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

bool jpeg_decodes(Picture& picture) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // The default error_exit ends the process. It is replaced after jpeg_std_error(), which fills
    // in every handler and would undo an earlier change.
    error.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    bool ok = false;
    // The first pass gets 0 and decodes. An error in libjpeg comes back here with 1, skips the
    // block and leaves ok false, so the check is reported as failed.
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, kJpeg, sizeof kJpeg);
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default colour space and starting the decoder fixes it, so the
        // choice belongs between the two. RGB gives the three bytes a pixel that the row buffer is
        // sized for.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        int width = static_cast<int>(info.output_width);
        picture = Picture{width, static_cast<int>(info.output_height), {}};
        std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
        // jpeg_read_scanlines() advances output_scanline itself, which is what ends the loop.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            for (int x = 0; x < width; ++x) {
                picture.pixels.push_back(Rgba{row[static_cast<size_t>(x) * 3],
                                              row[static_cast<size_t>(x) * 3 + 1],
                                              row[static_cast<size_t>(x) * 3 + 2], 255});
            }
        }
        jpeg_finish_decompress(&info);
        ok = picture.width == 16 && picture.height == 16;
        // JPEG is lossy, so each channel may be off by up to 4, where the PNG check asks for exact
        // values.
        for (const Rgba& p : picture.pixels) ok = ok && near(p, Rgba{233, 196, 106, 255}, 4);
    }
    jpeg_destroy_decompress(&info);
    char line[160];
    // The parts come out by division: 2001005 / 1000000 is 2, 2001005 / 1000 % 1000 is 1, and
    // 2001005 % 1000 is 5.
    constexpr int kVersion = LIBJPEG_TURBO_VERSION_NUMBER;  // 2001005 is 2.1.5
    std::snprintf(
        line, sizeof line,
        "libjpeg-turbo %d.%d.%d (libjpeg API %d): decoded a 16x16 JPEG, every pixel within 4",
        kVersion / 1000000, kVersion / 1000 % 1000, kVersion % 1000, JPEG_LIB_VERSION);
    return report(ok, line);
}

bool zlib_round_trip() {
    const std::string text(4000, 'r');
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(text.size())));
    // Goes in as the room in the buffer and comes out as the bytes used. uncompress() needs the
    // second value, so it must run after compress(). compressBound() gives room for the worst
    // case.
    uLongf packed_size = static_cast<uLongf>(packed.size());
    std::string back(text.size(), '\0');
    uLongf back_size = static_cast<uLongf>(back.size());
    bool ok = compress(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size())) == Z_OK &&
              uncompress(reinterpret_cast<Bytef*>(back.data()), &back_size, packed.data(),
                         packed_size) == Z_OK &&
              back == text;
    char line[160];
    std::snprintf(line, sizeof line, "zlib %s: %zu bytes to %lu and back", zlibVersion(),
                  text.size(), static_cast<unsigned long>(packed_size));
    return report(ok, line);
}

// Each step runs only if the one before it succeeded. The query gives a single row, which the
// callback copies into answer; the text is then compared and also printed, so a wrong answer shows
// in the line.
bool sqlite_answers() {
    sqlite3* db = nullptr;
    std::string answer;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('uno'), ('due');",
                           nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(
                  db, "SELECT group_concat(x, '+') FROM t;",
                  [](void* out, int, char** values, char**) {
                      *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                      // Any other value would make sqlite3_exec() stop and report an abort.
                      return 0;
                  },
                  &answer, nullptr) == SQLITE_OK &&
              answer == "uno+due";
    sqlite3_close(db);
    return report(ok,
                  std::string("SQLite ") + sqlite3_libversion() + ": :memory: answered " + answer);
}

// Paints each pixel as a square of scale by scale units: the 2x2 PNG at scale 16 covers 32x32. The
// colours go through fill(), so alpha has an effect only if the renderer's blend mode is on.
void blit(SDL_Renderer* renderer, const Picture& picture, int x, int y, int scale) {
    for (int row = 0; row < picture.height; ++row) {
        for (int col = 0; col < picture.width; ++col) {
            const Rgba& c = picture.pixels[static_cast<size_t>(row * picture.width + col)];
            SDL_Rect cell{x + col * scale, y + row * scale, scale, scale};
            fill(renderer, c, &cell);
        }
    }
}

// In a page: the same drawing into the canvas, through a window and its software renderer.
bool window_draws(const Picture& png, const Picture& jpeg, const Picture& word) {
    bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    SDL_Window* window = ok ? SDL_CreateWindow("smoke", 0, 0, 320, 240, 0) : nullptr;
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_RendererInfo info{};
    // The name in info is read only when this succeeds; otherwise the line says "missing".
    ok = renderer && SDL_GetRendererInfo(renderer, &info) == 0;
    if (ok) {
        // Without blending, the PNG's last pixel, with alpha 128, would be drawn opaque instead of
        // mixing with the background.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        fill(renderer, kBackground, nullptr);
        fill(renderer, kRectangle, &kRectangleArea);
        blit(renderer, png, 136, 12, 16);
        blit(renderer, jpeg, 184, 12, 2);
        blit(renderer, word, 16, 100, 1);
        SDL_RenderPresent(renderer);
    }
    char line[160];
    std::snprintf(line, sizeof line, "SDL2 window: the %s renderer drew into the 320x240 canvas",
                  ok ? info.name : "missing");
    return report(ok, line);
}

}  // namespace

int main() {
    Picture png, jpeg, word;
    // A braced list is evaluated from left to right, so the lines print in this order and the
    // three pictures are filled before window_draws() takes them. A failed check does not stop the
    // later ones.
    std::vector<bool> results{sdl_draws(),      mixer_starts(),     freetype_draws(word),
                              png_decodes(png), jpeg_decodes(jpeg), zlib_round_trip(),
                              sqlite_answers()};
    // The script gives 1 in a page and 0 under Node, so the total is eight checks or seven.
    if (emscripten_run_script_int("typeof document !== 'undefined'"))
        results.push_back(window_draws(png, jpeg, word));
    int failed = 0;
    for (bool ok : results) failed += ok ? 0 : 1;
    if (failed == 0) {
        std::printf("smoke: all %zu checks passed\n", results.size());
    } else {
        std::printf("smoke: %d of %zu checks failed\n", failed, results.size());
    }
    return failed == 0 ? 0 : 1;
}
