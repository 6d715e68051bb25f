// SDL_mixer, opened only when a window wants sound: a headless run never loads the audio
// libraries (and their codecs), which keeps its start short.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/core/shared_library.h"

namespace platform {

struct MixerLibrary {
    int (*init)(int) = nullptr;
    void (*quit)() = nullptr;
    int (*open_audio)(int, Uint16, int, int) = nullptr;
    void (*close_audio)() = nullptr;
    Mix_Chunk* (*load_wav_rw)(SDL_RWops*, int) = nullptr;
    int (*play_channel_timed)(int, Mix_Chunk*, int, int) = nullptr;
    void (*free_chunk)(Mix_Chunk*) = nullptr;

    // Loads the library; false when it or one of its functions is missing.
    bool open();

  private:
    SharedLibrary library_;
};

}  // namespace platform
