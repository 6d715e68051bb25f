// Short sounds: loaded once, played on demand. Every play is recorded (with its path under the
// resources) so that tests can ask what was heard; headless runs are silent but record the same.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SoundHandle = int;

class Audio {
  public:
    virtual ~Audio() = default;
    SoundHandle load(const std::string& path);
    void play(SoundHandle sound);
    const std::vector<std::string>& played() const { return played_; }

  protected:
    virtual void load_backend(SoundHandle, const std::string& path) = 0;
    virtual void play_backend(SoundHandle) = 0;
    const std::string& path_of(SoundHandle h) const { return paths_[static_cast<size_t>(h)]; }

  private:
    std::vector<std::string> paths_;
    std::vector<std::string> played_;
};

class SilentAudio final : public Audio {
  protected:
    void load_backend(SoundHandle, const std::string&) override {}
    void play_backend(SoundHandle) override {}
};

// Plays through SDL_mixer; falls back to the dummy audio driver where there is no sound card.
std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string* note);

}  // namespace platform
