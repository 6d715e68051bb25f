// Reads the app's PNG and JPEG pictures straight with libpng and libjpeg-turbo (no general image
// library, whose codecs for other formats would be loaded at every start), checks a picture
// without decoding it, and writes PNG screenshots.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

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
