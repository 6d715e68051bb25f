// The desktop's sounds: SDL_mixer opened at run time, CAF through libsndfile, the dummy driver
// where there is no sound card.
#include <cstdlib>
#include <map>

#include "platform/audio/alsa_errors.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer_library.h"
#include "platform/audio/sound_file.h"

namespace platform {

namespace {

class MixerAudio final : public Audio {
  public:
    MixerAudio(std::unique_ptr<MixerLibrary> mix, std::filesystem::path resources)
        : mix_(std::move(mix)), resources_(std::move(resources)) {}
    ~MixerAudio() override {
        for (auto& [h, chunk] : chunks_) mix_->free_chunk(chunk);
        mix_->close_audio();
        mix_->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  protected:
    void load_backend(SoundHandle h, const std::string& path) override {
        if (needs_sndfile(path)) {
            // A sound that cannot be decoded stays silent, as one SDL_mixer cannot read.
            auto wav = decode_to_wav(resources_ / path);
            if (!wav) return;
            // The mixer decodes the image into a chunk of its own.
            SDL_RWops* memory = SDL_RWFromConstMem(wav->data(), static_cast<int>(wav->size()));
            if (Mix_Chunk* c = memory ? mix_->load_wav_rw(memory, 1) : nullptr) chunks_[h] = c;
            return;
        }
        SDL_RWops* file = SDL_RWFromFile((resources_ / path).string().c_str(), "rb");
        if (!file) return;
        if (Mix_Chunk* c = mix_->load_wav_rw(file, 1)) chunks_[h] = c;
    }
    void play_backend(SoundHandle h) override {
        auto it = chunks_.find(h);
        if (it != chunks_.end()) mix_->play_channel_timed(-1, it->second, 0, -1);
    }

  private:
    std::unique_ptr<MixerLibrary> mix_;
    std::filesystem::path resources_;
    std::map<SoundHandle, Mix_Chunk*> chunks_;
};

bool open_audio(MixerLibrary& mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mix.open_audio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string* note) {
    auto mix = std::make_unique<MixerLibrary>();
    if (!mix->open()) {
        *note = "SDL_mixer could not be loaded; sounds are silent";
        return std::make_unique<SilentAudio>();
    }
    bool opened = false;
    {
        MutedAlsaErrors muted;
        opened = open_audio(*mix);
    }
    if (!opened) {
        // No sound card: the dummy driver keeps timing and mixing alive without output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!open_audio(*mix)) {
            *note = "no audio device; sounds are silent";
            return std::make_unique<SilentAudio>();
        }
        *note = "no audio device; using the silent dummy driver";
    }
    mix->init(MIX_INIT_MP3);
    return std::make_unique<MixerAudio>(std::move(mix), resources);
}

}  // namespace platform
