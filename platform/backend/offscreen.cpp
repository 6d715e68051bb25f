/*
 * Pairs a pixel surface with a software renderer drawing into it; save_png reads the surface
 * itself, so present() must first flush the queued drawing.
 */
#include "platform/backend/offscreen.h"

#include "platform/backend/picture_file.h"

namespace platform {

std::unique_ptr<Offscreen> Offscreen::make(int pixel_width, int pixel_height, std::string* error) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixel_width, pixel_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        *error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        *error = SDL_GetError();
        // No Offscreen owns the surface yet, so no destructor would free it.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Offscreen>(new Offscreen(surface, renderer));
}

Offscreen::~Offscreen() {
    // The renderer goes first because it still points at the surface.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

bool Offscreen::save_png(const std::filesystem::path& file, std::string* error) {
    // A bare name like "shot.png" has no parent; a folder that cannot be made surfaces below as a
    // failed file creation.
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return platform::save_png(surface_, file, error);
}

}  // namespace platform
