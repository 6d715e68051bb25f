/* The floor of the browser's first frame: a bare SDL page of the web build's toolchain that draws
 * one frame of the given size (default 640 × 1136, iPhone 5) into the page's canvas with SDL's
 * software renderer, as the app's page does, and stops. */
#include <SDL.h>
#include <emscripten.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 640;
    int h = argc > 2 ? atoi(argv[2]) : 1136;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, w, h, 0);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 16, 40, 80, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    EM_ASM({ console.log('floor: frame presented'); });
    return 0;
}
