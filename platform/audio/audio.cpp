/*
 * Uses each path's position in paths_ as its sound handle, so loading a path again returns the
 * same one, and records a play before calling the backend.
 */
#include "platform/audio/audio.h"

namespace platform {

SoundHandle Audio::load(const std::string& path) {
    for (size_t i = 0; i < paths_.size(); ++i)
        if (paths_[i] == path) return static_cast<SoundHandle>(i);
    paths_.push_back(path);
    auto h = static_cast<SoundHandle>(paths_.size() - 1);
    load_backend(h, path);
    return h;
}

void Audio::play(SoundHandle sound) {
    if (sound < 0 || static_cast<size_t>(sound) >= paths_.size()) return;
    last_played_ = paths_[static_cast<size_t>(sound)];
    ++plays_;
    play_backend(sound);
}

}  // namespace platform
