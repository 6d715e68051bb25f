// Short sounds: loaded once, played on demand. Each play is counted and the latest one's path
// (under the resources) kept, so that tests can ask what was heard last without a long run
// piling up every play; headless runs are silent but count the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // How many sounds played since the start, and the path of the latest (empty before any).
    uint64_t plays() const { return plays_; }
    const std::string& last_played() const { return last_played_; }
    // Told what the device says about its sound: a sound it did not play, and why.
    std::function<void(const std::string& note)> on_note;

  protected:
    virtual void load_backend(SoundHandle, const std::string& path) = 0;
    virtual void play_backend(SoundHandle) = 0;
    const std::string& path_of(SoundHandle h) const { return paths_[static_cast<size_t>(h)]; }

  private:
    std::vector<std::string> paths_;
    uint64_t plays_ = 0;
    std::string last_played_;
};

class SilentAudio final : public Audio {
  protected:
    void load_backend(SoundHandle, const std::string&) override {}
    void play_backend(SoundHandle) override {}
};

// Plays through SDL_mixer; falls back to the dummy audio driver where there is no sound card.
std::unique_ptr<Audio> make_mixer_audio(const std::filesystem::path& resources, std::string* note);

}  // namespace platform
