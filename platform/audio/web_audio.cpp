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
        if (state_ != Mixer::Open) return;
        for (auto& [h, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  protected:
    // A sound is read when it first plays: until the page is touched none can, and decoding every
    // sound at the start would only delay the first frame.
    void load_backend(SoundHandle, const std::string&) override {}
    void play_backend(SoundHandle h) override {
        if (!respirello_audio_running()) {
            if (on_note)
                on_note("sound skipped: the browser plays none before the page is touched: " +
                        path_of(h));
            return;
        }
        if (!open()) return;
        auto it = chunks_.find(h);
        if (it == chunks_.end()) {
            const auto file = resources_ / web_sound_file(path_of(h));
            it = chunks_.emplace(h, Mix_LoadWAV(file.string().c_str())).first;
        }
        if (it->second) Mix_PlayChannel(-1, it->second, 0);
    }

  private:
    enum class Mixer { Closed, Open, Failed };

    // The mixer opens on the audio context the page made at its first touch
    // (platform/audio/web_audio.js), once, when the first sound plays.
    bool open() {
        if (state_ == Mixer::Closed) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
                Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
                state_ = Mixer::Failed;
                if (on_note)
                    on_note(std::string("no audio (") + SDL_GetError() + "); sounds are silent");
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            } else {
                state_ = Mixer::Open;
                Mix_Init(MIX_INIT_MP3);
            }
        }
        return state_ == Mixer::Open;
    }

    std::filesystem::path resources_;
    Mixer state_ = Mixer::Closed;
    std::map<SoundHandle, Mix_Chunk*> chunks_;  // null for a sound that cannot be read
};

}  // namespace

std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string*) {
    respirello_audio_unlock_init();
    return std::make_unique<WebMixerAudio>(resources);
}

}  // namespace platform
