#include "platform/audio/mixer_library.h"

namespace platform {

bool MixerLibrary::open() {
    if (library_.is_open()) return true;
    // Kept mapped to the end of the process: the libraries it loads (its codecs, JACK, OpenMP)
    // keep allocations in their globals, which unmapping them would leave as leaks.
    if (!library_.open("libSDL2_mixer-2.0.so.0", SharedLibrary::Unmapping::never)) return false;
    bool ok = library_.bind("Mix_Init", Init) && library_.bind("Mix_Quit", Quit) &&
              library_.bind("Mix_OpenAudio", OpenAudio) &&
              library_.bind("Mix_CloseAudio", CloseAudio) &&
              library_.bind("Mix_LoadWAV_RW", LoadWAV_RW) &&
              library_.bind("Mix_PlayChannelTimed", PlayChannelTimed) &&
              library_.bind("Mix_FreeChunk", FreeChunk);
    if (!ok) library_.close();
    return ok;
}

}  // namespace platform
