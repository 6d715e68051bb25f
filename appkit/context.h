// What every screen of the app reaches: the platform's runtime, the database, the sounds and the
// device's layout. The features keep their own state; nothing here belongs to one of them.
#pragma once

#include <memory>
#include <string>

#include "appkit/device.h"
#include "data/database.h"
#include "platform/audio/audio.h"
#include "platform/runtime.h"

namespace appkit {

struct Sounds {
    platform::SoundHandle tick = -1;  // the tab bar and the privacy gate
    platform::SoundHandle button = -1;
    platform::SoundHandle release = -1;
};

class AppContext {
  public:
    explicit AppContext(platform::Runtime& runtime) : rt(runtime) {}

    platform::Runtime& rt;
    std::unique_ptr<data::Database> db;
    Sounds sounds;

    const DeviceLayout& device() const { return device_; }
    // Start-up settles the device's layout once; a later call changes nothing.
    void settle_device(const DeviceLayout& layout);

    void print(const std::string& line) { rt.console.print(line); }
    // A label and its value on one console line.
    void trace(const std::string& label, const std::string& value);
    void play(platform::SoundHandle sound) { rt.audio.play(sound); }

  private:
    DeviceLayout device_;
    bool device_settled_ = false;
};

}  // namespace appkit
