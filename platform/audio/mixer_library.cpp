#include "platform/audio/mixer_library.h"

#include <dlfcn.h>

namespace platform {

namespace {
template <class F>
bool bind(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}
}  // namespace

bool MixerLibrary::open() {
    if (handle_) return true;
    // Kept mapped to the end of the process: the libraries it loads (its codecs, JACK, OpenMP)
    // keep allocations in their globals, which unmapping them would leave as leaks.
    handle_ = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) return false;
    bool ok = bind(handle_, "Mix_Init", Init) && bind(handle_, "Mix_Quit", Quit) &&
              bind(handle_, "Mix_OpenAudio", OpenAudio) &&
              bind(handle_, "Mix_CloseAudio", CloseAudio) &&
              bind(handle_, "Mix_LoadWAV_RW", LoadWAV_RW) &&
              bind(handle_, "Mix_PlayChannelTimed", PlayChannelTimed) &&
              bind(handle_, "Mix_FreeChunk", FreeChunk);
    if (!ok) {
        dlclose(handle_);
        handle_ = nullptr;
    }
    return ok;
}

MixerLibrary::~MixerLibrary() {
    if (handle_) dlclose(handle_);
}

}  // namespace platform
