/* The floors of the benchmarks. With a width and a height: a bare SDL program that starts the same
 * drivers as the app's headless backend (dummy video, no framebuffer acceleration), draws one frame
 * of the same size with the software renderer, and exits (the start-up floor). With `copies N`
 * after them: the frame floor, N frames each made of one full-frame copy of an opaque picture of
 * the frame's size and format (copied row by row, SDL's fastest copy) and presented; prints the
 * median and the longest in microseconds. */
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

static int by_value(const void* a, const void* b) {
    const Uint64 x = *(const Uint64*)a, y = *(const Uint64*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 640;
    int h = argc > 2 ? atoi(argv[2]) : 1136;
    int copies = argc > 4 && strcmp(argv[3], "copies") == 0 ? atoi(argv[4]) : 0;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    if (copies > 0) {
        SDL_Texture* t =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = NULL;
        int pitch = 0;
        if (!t || SDL_LockTexture(t, NULL, &pixels, &pitch) != 0) return 1;
        for (int y = 0; y < h; ++y) {
            Uint32* row = (Uint32*)((Uint8*)pixels + (size_t)y * (size_t)pitch);
            for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (Uint32)(x ^ y);
        }
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        Uint64* took = malloc(sizeof(Uint64) * (size_t)copies);
        for (int i = 0; i < copies; ++i) {
            const Uint64 start = SDL_GetPerformanceCounter();
            SDL_RenderCopy(r, t, NULL, NULL);
            SDL_RenderPresent(r);
            took[i] =
                (SDL_GetPerformanceCounter() - start) * 1000000 / SDL_GetPerformanceFrequency();
        }
        qsort(took, (size_t)copies, sizeof *took, by_value);
        SDL_Log("copy-us-p50=%llu copy-us-max=%llu", (unsigned long long)took[copies / 2],
                (unsigned long long)took[copies - 1]);
        free(took);
        SDL_DestroyTexture(t);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    SDL_Quit();
    return 0;
}
