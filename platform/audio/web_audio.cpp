// The web build's sounds: SDL_mixer, linked in, on SDL's audio (Web Audio in a browser). The
// browser decodes no Core Audio Format, so a CAF named by the app (a notification's alarm.caf) is
// played from the WAV of the same name beside it, which the artwork tool makes for the web build.
// A browser keeps a page's audio off until the person first touches it or presses a key
// (platform/audio/web_audio.js turns it on then): a sound due before is not played, and the
// console says so, rather than heard late when the audio comes on.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "platform/audio/audio.h"

extern "C" {
void respirello_audio_unlock_init();
int respirello_audio_running();
}

namespace platform {

namespace {

// The file the web device plays for a sound the app names.
std::string web_sound_file(const std::string& path) {
    constexpr std::string_view kCaf = ".caf";
    if (path.size() > kCaf.size() && path.ends_with(kCaf))
        return path.substr(0, path.size() - kCaf.size()) + ".wav";
    return path;
}

class WebMixerAudio final : public Audio {
  public:
    explicit WebMixerAudio(std::filesystem::path resources) : resources_(std::move(resources)) {}
    ~WebMixerAudio() override {
        for (auto& [h, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  protected:
    void load_backend(SoundHandle h, const std::string& path) override {
        const auto file = resources_ / web_sound_file(path);
        if (Mix_Chunk* c = Mix_LoadWAV(file.string().c_str())) chunks_[h] = c;
    }
    void play_backend(SoundHandle h) override {
        auto it = chunks_.find(h);
        if (it == chunks_.end()) return;
        if (!respirello_audio_running()) {
            if (on_note)
                on_note("sound skipped: the browser plays none before the page is touched: " +
                        path_of(h));
            return;
        }
        Mix_PlayChannel(-1, it->second, 0);
    }

  private:
    std::filesystem::path resources_;
    std::map<SoundHandle, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string* note) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        *note = std::string("no audio (") + SDL_GetError() + "); sounds are silent";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<SilentAudio>();
    }
    Mix_Init(MIX_INIT_MP3);
    respirello_audio_unlock_init();
    return std::make_unique<WebMixerAudio>(resources);
}

}  // namespace platform
