// A picture drawn off the screen: a surface of a given size in pixels with SDL's software renderer
// on it. The headless backend draws its frames into one; a screenshot draws a frame into one and
// writes it as PNG.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class Offscreen {
  public:
    // Nothing, with *error set, when SDL cannot make the surface or the renderer.
    static std::unique_ptr<Offscreen> make(int pixel_width, int pixel_height, std::string* error);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer* renderer() { return renderer_; }
    void present() { SDL_RenderPresent(renderer_); }
    // Writes what was presented as a PNG file, making its folder when missing.
    bool save_png(const std::filesystem::path& file, std::string* error);

  private:
    Offscreen(SDL_Surface* surface, SDL_Renderer* renderer)
        : surface_(surface), renderer_(renderer) {}

    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

}  // namespace platform
