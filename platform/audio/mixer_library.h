// SDL_mixer, opened only when a window wants sound: a headless run never loads the audio
// libraries (and their codecs), which keeps its start short.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/core/shared_library.h"

namespace platform {

struct MixerLibrary {
    int (*Init)(int) = nullptr;
    void (*Quit)() = nullptr;
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;

    // Loads the library; false when it or one of its functions is missing.
    bool open();

  private:
    SharedLibrary library_;
};

}  // namespace platform
