// Reads the app's PNG and JPEG pictures straight with libpng and libjpeg-turbo (no general image
// library, whose codecs for other formats would be loaded at every start), checks a picture
// without decoding it, and writes PNG screenshots.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Where the decoded rows go, told the picture's size and whether it has alpha: the first row's
// 32-bit pixels and the bytes from one row to the next; null when there is no room.
using PixelSink = std::function<unsigned char*(int width, int height, bool alpha, int* pitch)>;

// The size a picture is wanted at, so that a JPEG may be decoded smaller (libjpeg-turbo scales by
// eighths while it decodes: a picture drawn at half its size or less costs a fraction of its whole
// decoding); and told back, the picture's own size in its file.
struct DecodeSize {
    int at_least_width = 0, at_least_height = 0;  // 0: the whole size
    int file_width = 0, file_height = 0;          // set by the decoder from the header
};

// Decodes the picture into the sink's rows: ARGB8888 when the file has alpha, else XRGB8888 (SDL's
// RGB888), in the machine's byte order. False, with the reason in *why, when the file is missing,
// is not a PNG or JPEG, is too large, or is cut short or damaged; the sink's rows may then hold
// part of it. With `size`, a JPEG is decoded at the smallest eighth of its size that is still at
// least as large as asked on both sides (the sink is told the size it gets).
bool decode_picture(const std::filesystem::path& file, const PixelSink& sink, std::string* why,
                    DecodeSize* size = nullptr);

// The picture's pixels: SDL_PIXELFORMAT_RGB888 when the file has no alpha (every JPEG), else
// SDL_PIXELFORMAT_ARGB8888. Null, with the reason in *why, when the file is missing, is not a
// PNG or JPEG, is too large, or is cut short or damaged.
SDL_Surface* load_picture(const std::filesystem::path& file, std::string* why);

// Why the picture cannot be read, judged from its header and its end without decoding the pixels;
// nothing when it looks whole.
std::optional<std::string> check_picture(const std::filesystem::path& file);

// Writes a 32-bit surface (ARGB8888 or RGB888) as an RGBA PNG; false with the reason in *error.
bool save_png(SDL_Surface* surface, const std::filesystem::path& file, std::string* error);

}  // namespace platform
