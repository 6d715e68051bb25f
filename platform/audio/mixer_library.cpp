#include "platform/audio/mixer_library.h"

namespace platform {

bool MixerLibrary::open() {
    if (library_.is_open()) return true;
    // Kept mapped to the end of the process: the libraries it loads (its codecs, JACK, OpenMP)
    // keep allocations in their globals, which unmapping them would leave as leaks.
    if (!library_.open("libSDL2_mixer-2.0.so.0", SharedLibrary::Unmapping::Never)) return false;
    bool ok = library_.bind("Mix_Init", init) && library_.bind("Mix_Quit", quit) &&
              library_.bind("Mix_OpenAudio", open_audio) &&
              library_.bind("Mix_CloseAudio", close_audio) &&
              library_.bind("Mix_LoadWAV_RW", load_wav_rw) &&
              library_.bind("Mix_PlayChannelTimed", play_channel_timed) &&
              library_.bind("Mix_FreeChunk", free_chunk);
    if (!ok) library_.close();
    return ok;
}

}  // namespace platform
