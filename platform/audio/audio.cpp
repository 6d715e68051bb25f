#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <map>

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
    played_.push_back(paths_[static_cast<size_t>(sound)]);
    play_backend(sound);
}

namespace {

class MixerAudio final : public Audio {
  public:
    explicit MixerAudio(std::filesystem::path resources) : resources_(std::move(resources)) {}
    ~MixerAudio() override {
        for (auto& [h, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  protected:
    void load_backend(SoundHandle h, const std::string& path) override {
        if (Mix_Chunk* c = Mix_LoadWAV((resources_ / path).string().c_str())) chunks_[h] = c;
    }
    void play_backend(SoundHandle h) override {
        auto it = chunks_.find(h);
        if (it != chunks_.end()) Mix_PlayChannel(-1, it->second, 0);
    }

  private:
    std::filesystem::path resources_;
    std::map<SoundHandle, Mix_Chunk*> chunks_;
};

bool open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string* note) {
    if (!open_audio()) {
        // No sound card: the dummy driver keeps timing and mixing alive without output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!open_audio()) {
            *note = "no audio device; sounds are silent";
            return std::make_unique<SilentAudio>();
        }
        *note = "no audio device; using the silent dummy driver";
    }
    Mix_Init(MIX_INIT_MP3);
    return std::make_unique<MixerAudio>(resources);
}

}  // namespace platform
